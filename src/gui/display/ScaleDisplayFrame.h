#pragma once

#include <QMdiSubWindow>

class CScaleDisplayForm;
class CWevoDoc;
class QMdiArea;

// The window of one indicator's front panel: as big as the panel, neither resizable nor
// maximisable. Closing it only hides it; the form and its polling stay.
class CScaleDisplayFrame : public QMdiSubWindow
{
  Q_OBJECT

public:
  // A new frame in pArea holding a new form of pDoc, shown. The form is the document's view of
  // the indicator and owns the frame.
  static CScaleDisplayForm* CreateDisplay(QMdiArea* pArea, CWevoDoc* pDoc);
  ~CScaleDisplayFrame() override;

  CScaleDisplayForm* GetForm() const;
  // The document's part of the title ("Line.rv3", "Scales1"); the file's name until set.
  void SetDocTitle(const QString& strDocTitle);
  // "Doc - Name [07]".
  void UpdateTitle();

protected:
  void closeEvent(QCloseEvent* pEvent) override;
  void changeEvent(QEvent* pEvent) override;

private:
  explicit CScaleDisplayFrame(CWevoDoc* pDoc);

  CWevoDoc* m_pDoc;
  QString m_strDocTitle;
};
