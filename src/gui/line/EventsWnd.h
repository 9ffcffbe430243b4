#pragma once

#include <QDockWidget>

class CEventsModel;
class CWevoDoc;
class QTableView;

// The Events window of one document: what changed on its line, time-stamped, newest last. Rows can
// be selected and copied (Ctrl+C, or the context menu), and the whole list saved as text.
class CEventsWnd : public QDockWidget
{
  Q_OBJECT

public:
  CEventsWnd(CWevoDoc* pDoc, const QString& strDocTitle, QWidget* pParent = nullptr);

  CWevoDoc* GetDocument() const { return m_pDoc; }
  CEventsModel* GetModel() const { return m_pModel; }
  QTableView* GetView() const { return m_pView; }
  void SetDocTitle(const QString& strDocTitle);
  // The selected rows as text, one line each (CEventsModel::RowText), in the list's order.
  QString SelectedText() const;
  // Writes every row to strPath, one line each; false with the system's reason in strError.
  bool SaveText(const QString& strPath, QString& strError) const;

private:
  void CopySelection() const;
  void AskAndSave();

  CWevoDoc* m_pDoc;
  CEventsModel* m_pModel;
  QTableView* m_pView;
};
