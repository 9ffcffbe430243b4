/*
 * Declares the page for outputs as a CCollectionPage whose output-specific parts come from three
 * overrides.
 */
#pragma once

#include "core/output/Output.h"
#include "core/output/OutputMap.h"
#include "gui/doc/CollectionPage.h"
#include "gui/output/OutputPropDlg.h"

// The "Outputs" page: the document's outputs with their kind and target.
class COutputConfigDlg : public CCollectionPage<COutputMap, COutput, COutputPropDlg>
{
  Q_OBJECT

public:
  explicit COutputConfigDlg(COutputMap* pOutputs, QWidget* pParent = nullptr);

protected:
  // Here and in ExtraColumns pOutput must not be null, as it is used untested.
  QString TypeText(const COutput* pOutput) const override;
  QStringList ExtraColumns(const COutput* pOutput) const override;
  std::unique_ptr<COutputPropDlg> MakeDialog(COutput* pOutput) override;
};
