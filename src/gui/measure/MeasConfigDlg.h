/*
 * Ties the collection page template to measurements, with two overrides that rely on the leader
 * registry.
 */
#pragma once

#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "gui/doc/CollectionPage.h"
#include "gui/measure/MeasPropDlg.h"

class CMeasLeaderRegistry;

// The "Measurements" page: the document's measurements with their leader's name.
class CMeasConfigDlg : public CCollectionPage<CMeasurementMap, CMeasurement, CMeasPropDlg>
{
  Q_OBJECT

public:
  CMeasConfigDlg(CMeasurementMap* pMeasurements, const CMeasLeaderRegistry* pRegistry,
                 QWidget* pParent = nullptr);

protected:
  QString TypeText(const CMeasurement* pMeasurement) const override;
  std::unique_ptr<CMeasPropDlg> MakeDialog(CMeasurement* pMeasurement) override;

private:
  // Not owned. MakeDialog hands it on to the property dialogs, so it must outlive the page.
  const CMeasLeaderRegistry* m_pRegistry;
};
