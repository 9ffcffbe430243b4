/*
 * Shows the outputs of a COutputMap as a list with name, type and target, on top of the general
 * CCollectionPage. The methods supply what is particular to outputs: the type's name, the target
 * text and the properties dialog.
 */
#include "gui/output/OutputConfigDlg.h"

#include "core/output/Output.h"
#include "core/output/OutputFactory.h"

COutputConfigDlg::COutputConfigDlg(COutputMap* pOutputs, QWidget* pParent)
    : CCollectionPage(GuiString(IDS_OUTPUTS_PAGE), pOutputs, IDS_OUTPUT_NAME_EXISTS, pParent)
{
  SetColumns({GuiString(IDS_COLUMN_NAME), GuiString(IDS_COLUMN_TYPE), GuiString(IDS_COLUMN_TARGET)},
             {2, 2, 6});
  SetWhatsThis(IDS_WHATSTHIS_OUTPUTS_LIST, IDS_WHATSTHIS_OUTPUTS_ADD, IDS_WHATSTHIS_OUTPUTS_REMOVE,
               IDS_WHATSTHIS_OUTPUTS_PROPERTIES);
  UpdateButtons();
  Fill();
}

QString COutputConfigDlg::TypeText(const COutput* pOutput) const
{
  return GetOutputTypeName(pOutput->GetType());
}

// One text, for the target column; it must match the captions given to SetColumns.
QStringList COutputConfigDlg::ExtraColumns(const COutput* pOutput) const
{
  return {pOutput->GetTarget()};
}

std::unique_ptr<COutputPropDlg> COutputConfigDlg::MakeDialog(COutput* pOutput)
{
  return std::make_unique<COutputPropDlg>(pOutput, this);
}
