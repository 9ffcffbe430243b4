#pragma once

#include "doc/ScaleViewFactory.h"

class QMdiArea;

// The documents' display template: makes the front-panel window of one configured indicator in
// the main frame's window area. The window is a CDocFrame of menu MENU_DISPLAY.
class CDisplayTemplate : public CScaleViewFactory
{
public:
  explicit CDisplayTemplate(QMdiArea* pArea) : m_pArea(pArea) {}

  CScaleView* CreateScaleView(CWevoDoc* pDoc) override;

private:
  QMdiArea* m_pArea;
};
