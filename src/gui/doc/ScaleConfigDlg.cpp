/*
 * Lists the configured records of the document's scale table and edits them in place. Adding and
 * removing create or destroy no record: they set or clear flags on the one belonging to an
 * address. Each edit writes the record, refills the list and then marks table and page as changed.
 * SyncScaleViews runs only in OnApply, but a change of address moves the view at once.
 */
#include "gui/doc/ScaleConfigDlg.h"

#include "core/doc/ScaleTable.h"
#include "core/doc/WevoDoc.h"
#include "gui/app/GuiStrings.h"
#include "gui/doc/ScalePropDlg.h"

#include <QTreeWidget>

namespace {

// The flags an address loses when its indicator is removed or moved away; its other flags stay.
constexpr quint32 SCALE_IN_USE = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;

void SetShowDisplay(CScale& scale, bool bShow)
{
  if (bShow)
    scale.m_nFlags |= SCALE_SHOW_DISPLAY;
  else
    scale.m_nFlags &= ~SCALE_SHOW_DISPLAY;
}

} // namespace

CScaleConfigDlg::CScaleConfigDlg(CWevoDoc* pDoc, QWidget* pParent)
    : CListPage(GuiString(IDS_SCALES_PAGE), true, pParent), m_pDoc(pDoc)
{
  SetColumns({GuiString(IDS_COLUMN_ADDRESS), GuiString(IDS_COLUMN_NAME)}, {2, 8});
  SetWhatsThis(IDS_WHATSTHIS_SCALES_LIST, IDS_WHATSTHIS_SCALES_ADD, IDS_WHATSTHIS_SCALES_REMOVE,
               IDS_WHATSTHIS_SCALES_PROPERTIES);
  Fill();
}

void CScaleConfigDlg::OnApply()
{
  m_pDoc->SyncScaleViews();
}

void CScaleConfigDlg::showEvent(QShowEvent* pEvent)
{
  Fill();
  CListPage::showEvent(pEvent);
}

void CScaleConfigDlg::Fill()
{
  // The selection is remembered as an address because clear() destroys the rows.
  const QTreeWidgetItem* pSelected = SelectedItem();
  const int nRemembered = pSelected ? pSelected->data(0, Qt::UserRole).toInt() : 0;
  GetList()->clear();
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    const CScale* pScale = m_pDoc->GetScale(nAddress);
    if (!(pScale->m_nFlags & SCALE_CONFIGURED))
      continue;
    auto* pItem = new QTreeWidgetItem(GetList(), {CScalePropDlg::FormatAddress(nAddress), pScale->m_strName});
    // The number is kept beside the formatted text, so the handlers read the address from the row
    // without parsing.
    pItem->setData(0, Qt::UserRole, nAddress);
  }
  SelectAddress(nRemembered);
  UpdateButtons();
}

void CScaleConfigDlg::SelectAddress(int nAddress)
{
  // Finds the row by its text, so Fill must format addresses in the same way.
  SelectByText(CScalePropDlg::FormatAddress(nAddress));
}

void CScaleConfigDlg::TableChanged()
{
  m_pDoc->GetScaleTable().SetModified(1);
  CommitChange();
}

void CScaleConfigDlg::OnAdd()
{
  QStringList addresses;
  quint32 nRefreshMs = SCALE_DEFAULT_REFRESH_MS;
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    const CScale* pScale = m_pDoc->GetScale(nAddress);
    if (pScale->m_nFlags & SCALE_CONFIGURED)
      continue;
    addresses << CScalePropDlg::FormatAddress(nAddress);
    // Overwritten at each free address, so the dialog starts with the rate of the highest one:
    // with 3 and 5 free, that of 5. The default remains only when no address is free.
    nRefreshMs = pScale->m_nRefreshMs;
  }
  CScalePropDlg dialog(addresses, 0, QString(), nRefreshMs, true, this);
  if (dialog.exec() == QDialog::Accepted) {
    CScale* pScale = m_pDoc->GetScale(dialog.GetAddress());
    pScale->m_strName = dialog.GetName();
    pScale->m_nFlags |= SCALE_CONFIGURED;
    SetShowDisplay(*pScale, dialog.GetShowDisplay());
    pScale->m_nRefreshMs = dialog.GetRefreshMs();
    Fill();
    TableChanged();
    // Must follow Fill, which creates the new row.
    SelectAddress(dialog.GetAddress());
  }
  UpdateButtons();
}

void CScaleConfigDlg::OnProperties()
{
  const QTreeWidgetItem* pSelected = SelectedItem();
  if (!pSelected)
    return;
  const int nOld = pSelected->data(0, Qt::UserRole).toInt();
  const CScale* pOld = m_pDoc->GetScale(nOld);
  QStringList addresses;
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    // The indicator's own address is offered so that it can be kept; those of other configured
    // indicators are left out, so a move cannot overwrite one.
    if (nAddress == nOld || !(m_pDoc->GetScale(nAddress)->m_nFlags & SCALE_CONFIGURED))
      addresses << CScalePropDlg::FormatAddress(nAddress);
  }
  CScalePropDlg dialog(addresses, nOld, pOld->m_strName, pOld->m_nRefreshMs,
                       pOld->m_nFlags & SCALE_SHOW_DISPLAY, this);
  if (dialog.exec() == QDialog::Accepted) {
    const int nNew = dialog.GetAddress();
    CScale* pNew = m_pDoc->GetScale(nNew);
    pNew->m_strName = dialog.GetName();
    pNew->m_nFlags |= SCALE_CONFIGURED;
    SetShowDisplay(*pNew, dialog.GetShowDisplay());
    pNew->m_nRefreshMs = dialog.GetRefreshMs();
    // Moving 3 to 7 first fills record 7, then hands over the view, and last clears the flags of
    // 3. Record 3 keeps its name and refresh rate.
    if (nNew != nOld) {
      m_pDoc->MoveScaleView(nOld, nNew);
      m_pDoc->GetScale(nOld)->m_nFlags &= ~SCALE_IN_USE;
    }
    Fill();
    // Fill looks for the old address, which no longer has a row after a move. With the address
    // unchanged, it has already restored the selection.
    if (nNew != nOld)
      SelectAddress(nNew);
    TableChanged();
  }
  UpdateButtons();
}

void CScaleConfigDlg::OnRemove()
{
  const QTreeWidgetItem* pSelected = SelectedItem();
  if (!pSelected)
    return;
  // Clearing the flags frees the address for OnAdd. Fill then finds no row to reselect, and Add
  // takes the focus.
  m_pDoc->GetScale(pSelected->data(0, Qt::UserRole).toInt())->m_nFlags &= ~SCALE_IN_USE;
  Fill();
  TableChanged();
  UpdateButtons();
}
