#pragma once

#include <QDockWidget>

class CIndicatorsModel;
class CWevoDoc;
class QTableView;

// The Indicators window of one document: a row per configured indicator with its state, since
// when, the age of its last good reply and its counts. A tool window of the main frame that can
// also dock; double-clicking a row asks for that indicator's panel.
class CIndicatorsWnd : public QDockWidget
{
  Q_OBJECT

public:
  CIndicatorsWnd(CWevoDoc* pDoc, const QString& strDocTitle, QWidget* pParent = nullptr);

  CWevoDoc* GetDocument() const { return m_pDoc; }
  CIndicatorsModel* GetModel() const { return m_pModel; }
  QTableView* GetView() const { return m_pView; }
  void SetDocTitle(const QString& strDocTitle);
  // The size that shows every column whole and nRows rows, the window's title bar included once it
  // has been laid out.
  QSize GetFullSize(int nRows) const;

signals:
  // A row was double-clicked (or Enter pressed on it).
  void IndicatorActivated(CWevoDoc* pDoc, int nAddress);

private:
  CWevoDoc* m_pDoc;
  CIndicatorsModel* m_pModel;
  QTableView* m_pView;
};
