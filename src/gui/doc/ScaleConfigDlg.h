#pragma once

#include "gui/doc/ListPage.h"

class CWevoDoc;

// The "Scales" page: the configured indicators in address order, edited directly in the
// document's scale table.
class CScaleConfigDlg : public CListPage
{
  Q_OBJECT

public:
  explicit CScaleConfigDlg(CWevoDoc* pDoc, QWidget* pParent = nullptr);

  // Brings the displays in line with the table.
  void OnApply() override;

protected:
  void OnAdd() override;
  void OnRemove() override;
  void OnProperties() override;
  // Detection on the Serial line page changes the table behind this page's back.
  void showEvent(QShowEvent* pEvent) override;

private:
  void Fill();
  void SelectAddress(int nAddress);
  // The page's common ending of a change.
  void TableChanged();

  CWevoDoc* m_pDoc;
};
