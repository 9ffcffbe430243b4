#pragma once

#include "doc/CollectionPage.h"
#include "measure/MeasPropDlg.h"
#include "measure/Measurement.h"
#include "measure/MeasurementMap.h"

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
  const CMeasLeaderRegistry* m_pRegistry;
};
