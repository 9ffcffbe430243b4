#pragma once

#include "gui/app/DocFrame.h"

#include <QMdiSubWindow>
#include <functional>

class CScaleDisplayForm;
class QMdiArea;

// The window of one indicator's front panel: as big as the panel, neither resizable nor
// maximisable. Closing it only hides it; the form and its polling stay.
class CScaleDisplayFrame : public QMdiSubWindow, public CDocFrame
{
  Q_OBJECT

public:
  // The document's part of the window title ("Line.rv3", "Scales1").
  using DocTitle = std::function<QString(const CWevoDoc*)>;

  // A new frame in pArea holding a new form of pDoc, shown. The form is the document's view of
  // the indicator and owns the frame.
  static CScaleDisplayForm* CreateDisplay(QMdiArea* pArea, CWevoDoc* pDoc, DocTitle fnDocTitle);
  ~CScaleDisplayFrame() override;

  CWevoDoc* GetDocument() const override { return m_pDoc; }
  int GetMenuId() const override { return MENU_DISPLAY; }
  CScaleDisplayForm* GetForm() const;
  // "Doc - Name [07]".
  void UpdateTitle();
  // The first place in rows of window-sized cells from the area's top left where window covers
  // no other shown window; the top left when there is none.
  static QPoint FindFreePlace(const QMdiArea& area, const QMdiSubWindow& window);

protected:
  void closeEvent(QCloseEvent* pEvent) override;
  void changeEvent(QEvent* pEvent) override;

private:
  CScaleDisplayFrame(CWevoDoc* pDoc, DocTitle fnDocTitle);

  CWevoDoc* m_pDoc;
  DocTitle m_fnDocTitle;
};
