#include "gui/app/DesktopDialogs.h"

#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "gui/doc/ConfigPropSht.h"
#include "gui/line/DirectCommandDlg.h"

bool CDesktopDialogs::RunSettingsSheet(CWevoDoc* pDoc, CSerialPageValues& values)
{
  const bool bAccepted = CConfigPropSht::Run(pDoc, values, m_pParent);
  // The Serial line page may have changed this computer's line timing; the document's line,
  // off-line while the sheet is open, follows it at once.
  if (bAccepted && pDoc)
    pDoc->GetLine().SetTiming(ReadLineTiming());
  return bAccepted;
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
