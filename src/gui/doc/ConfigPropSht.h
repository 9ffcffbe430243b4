#pragma once

#include <QDialog>

class CMeasConfigDlg;
class COutputConfigDlg;
class CPropertyPage;
class CScaleConfigDlg;
class CSerialConfigDlg;
class CWevoDoc;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;
struct CSerialPageValues;

// The "Settings" sheet: the Serial line page on copies of the line's values, and the Scales,
// Outputs and Measurements pages editing the document's collections directly.
class CConfigPropSht : public QDialog
{
  Q_OBJECT

public:
  CConfigPropSht(CWevoDoc* pDoc, const CSerialPageValues& values, QWidget* pParent = nullptr);

  // Runs a sheet modally on pDoc; after OK values holds the Serial line page's values. True for OK.
  static bool Run(CWevoDoc* pDoc, CSerialPageValues& values, QWidget* pParent = nullptr);

  // The Serial line page's values as the user left them.
  CSerialPageValues GetSerialValues() const;
  void SetActivePage(int nIndex);
  // After a change that Cancel cannot undo, the sheet offers Close instead.
  void CancelToClose();

  CScaleConfigDlg* GetScalePage() const { return m_pScalePage; }
  COutputConfigDlg* GetOutputPage() const { return m_pOutputPage; }
  CMeasConfigDlg* GetMeasPage() const { return m_pMeasPage; }

private:
  void AddPage(CPropertyPage* pPage);
  // Validates and applies every changed page; false, showing the refusing page, when one refuses.
  bool ApplyPages(bool bAll);
  void OnOk();
  void UpdateApply();

  QTabWidget* m_pTabs;
  QDialogButtonBox* m_pButtons;
  QPushButton* m_pApply;
  CSerialConfigDlg* m_pSerialPage;
  CScaleConfigDlg* m_pScalePage;
  COutputConfigDlg* m_pOutputPage;
  CMeasConfigDlg* m_pMeasPage;
  QList<CPropertyPage*> m_pages;
};
