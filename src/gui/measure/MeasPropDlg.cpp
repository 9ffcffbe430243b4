/*
 * Edits a measurement's name and leader while keeping the opening object available for Cancel. A
 * change of leader creates a replacement, and ReplaceCurrent deletes a replacement that is
 * dropped, never the opening object. After OK the caller must call TakeEdited, or the destructor
 * deletes the new object.
 */
#include "gui/measure/MeasPropDlg.h"

#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "gui/app/GuiStrings.h"

CMeasPropDlg::CMeasPropDlg(CMeasurement* pMeasurement, const CMeasLeaderRegistry* pRegistry, QWidget* pParent)
    : CTypedPropDlg(GuiString(IDS_MEAS_PROPERTIES), GuiString(IDS_MEAS_TYPE),
                    pMeasurement ? pMeasurement->m_strName : QString(), pParent),
      m_pRegistry(pRegistry), m_pOpening(pMeasurement), m_pCurrent(pMeasurement),
      m_nLeaderId(pMeasurement ? pMeasurement->GetLeaderId() : -1),
      m_strOpeningName(pMeasurement ? pMeasurement->m_strName : QString())
{
  SetWhatsThis(IDS_WHATSTHIS_MEAS_NAME, IDS_WHATSTHIS_MEAS_TYPE, IDS_WHATSTHIS_MEAS_SETUP);
  for (int i = 0; i < m_pRegistry->GetCount(); ++i) {
    quint16 nLeaderId = 0;
    QString strName;
    if (m_pRegistry->GetInfo(i, nLeaderId, strName))
      AddType(strName, nLeaderId);
  }
  SelectType(m_nLeaderId);
}

CMeasPropDlg::~CMeasPropDlg()
{
  ReplaceCurrent(m_pOpening);
}

// Making the two pointers equal ends the dialog's ownership: the destructor then finds nothing to
// delete.
CMeasurement* CMeasPropDlg::TakeEdited()
{
  m_pOpening = m_pCurrent;
  return m_pCurrent;
}

// Opened with A, a change of leader makes B and keeps A; a second change deletes B and makes C;
// Cancel deletes C and returns to A.
void CMeasPropDlg::ReplaceCurrent(CMeasurement* pNew)
{
  if (m_pCurrent != m_pOpening && m_pCurrent != pNew)
    delete m_pCurrent;
  m_pCurrent = pNew;
}

void CMeasPropDlg::OnTypeListLeft()
{
  const int nSelected = SelectedType();
  if (nSelected < 0 || (m_pCurrent && nSelected == m_nLeaderId))
    return;
  m_nLeaderId = nSelected;
  // A new leader means a new object; it gets its name at Setup or OK.
  ReplaceCurrent(m_pRegistry->CreateInstance(static_cast<quint16>(nSelected)));
}

bool CMeasPropDlg::EnsureMeasurement()
{
  if (!m_pCurrent && SelectedType() >= 0) {
    m_nLeaderId = SelectedType();
    m_pCurrent = m_pRegistry->CreateInstance(static_cast<quint16>(m_nLeaderId));
  }
  return m_pCurrent != nullptr;
}

void CMeasPropDlg::OnSetup()
{
  if (!EnsureMeasurement())
    return;
  m_pCurrent->m_strName = GetNameText();
  m_pCurrent->Configure();
}

bool CMeasPropDlg::OnOk()
{
  if (!EnsureMeasurement())
    return false;
  m_pCurrent->m_strName = GetNameText();
  m_nLeaderId = SelectedType();
  return true;
}

// Setup may already have written the edited name into the opening object, so the old one is put
// back.
void CMeasPropDlg::OnCancel()
{
  ReplaceCurrent(m_pOpening);
  if (m_pOpening)
    m_pOpening->m_strName = m_strOpeningName;
}
