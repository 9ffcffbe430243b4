#include "app/DesktopDialogs.h"

#include "doc/ConfigPropSht.h"
#include "line/DirectCommandDlg.h"

bool CDesktopDialogs::RunSettingsSheet(CWevoDoc* pDoc, CSerialPageValues& values)
{
  return CConfigPropSht::Run(pDoc, values, m_pParent);
}

bool CDesktopDialogs::CanRunSettingsSheet() const
{
  return true;
}

bool CDesktopDialogs::RunDirectCommand(QString& strCommand, int& nAddress)
{
  CDirectCommandDlg dlg(m_pParent);
  dlg.SetValues(strCommand, nAddress);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  strCommand = dlg.GetCommand();
  nAddress = dlg.GetAddress();
  return true;
}
