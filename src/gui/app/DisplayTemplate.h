#pragma once

#include "core/doc/ScaleViewFactory.h"
#include "gui/display/ScaleDisplayFrame.h"

#include <QList>

class QMdiArea;

// The documents' display template: makes the front-panel window of one configured indicator in
// the main frame's window area. The window is a CDocFrame of menu MENU_DISPLAY.
class CDisplayTemplate : public CScaleViewFactory
{
public:
  explicit CDisplayTemplate(QMdiArea* pArea) : m_pArea(pArea) {}

  // Where the panels' titles take their document's title from.
  void SetDocTitle(CScaleDisplayFrame::DocTitle fnDocTitle) { m_fnDocTitle = std::move(fnDocTitle); }
  // Rebuilds the titles of the documents' panels, after a document's title changed.
  static void UpdateTitles(const QList<CWevoDoc*>& documents);

  CScaleView* CreateScaleView(CWevoDoc* pDoc) override;

private:
  QMdiArea* m_pArea;
  CScaleDisplayFrame::DocTitle m_fnDocTitle;
};
