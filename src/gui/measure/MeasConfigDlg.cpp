/*
 * Presents the measurements as a list page with a name and a type column. CCollectionPage carries
 * the list and its buttons; this class supplies what is particular to measurements, the type text,
 * looked up in the registry by leader id, and the properties dialog.
 */
#include "gui/measure/MeasConfigDlg.h"

#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"

CMeasConfigDlg::CMeasConfigDlg(CMeasurementMap* pMeasurements, const CMeasLeaderRegistry* pRegistry,
                               QWidget* pParent)
    : CCollectionPage(GuiString(IDS_MEAS_PAGE), pMeasurements, IDS_MEAS_NAME_EXISTS, pParent),
      m_pRegistry(pRegistry)
{
  SetColumns({GuiString(IDS_COLUMN_NAME), GuiString(IDS_COLUMN_TYPE)}, {7, 3});
  SetWhatsThis(IDS_WHATSTHIS_MEAS_LIST, IDS_WHATSTHIS_MEAS_ADD, IDS_WHATSTHIS_MEAS_REMOVE,
               IDS_WHATSTHIS_MEAS_PROPERTIES);
  HideSelectionWithoutFocus();
  UpdateButtons();
  Fill();
}

QString CMeasConfigDlg::TypeText(const CMeasurement* pMeasurement) const
{
  return m_pRegistry->GetLeaderName(pMeasurement->GetLeaderId());
}

// The caller owns the dialog; a null measurement opens it for a new one.
std::unique_ptr<CMeasPropDlg> CMeasConfigDlg::MakeDialog(CMeasurement* pMeasurement)
{
  return std::make_unique<CMeasPropDlg>(pMeasurement, m_pRegistry, this);
}
