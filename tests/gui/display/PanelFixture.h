#pragma once

// A document with front panels in a window area of its own, as the desktop program makes them.

#include "core/doc/Scale.h"
#include "core/doc/ScaleViewFactory.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/weight/WeightValue.h"
#include "gui/display/PanelLayout.h"
#include "gui/display/PanelTemplate.h"
#include "gui/display/ScaleDisplayForm.h"
#include "gui/display/ScaleDisplayFrame.h"
#include "sim/SimBus.h"

#include <QImage>
#include <QMdiArea>

class CPanelFactory : public CScaleViewFactory
{
public:
  explicit CPanelFactory(QMdiArea* pArea) : m_pArea(pArea) {}
  CScaleView* CreateScaleView(CWevoDoc* pDoc) override
  {
    return CScaleDisplayFrame::CreateDisplay(m_pArea, pDoc,
                                             [this](const CWevoDoc*) { return m_strDocTitle; });
  }

  // The document's title, as the program's document template keeps it.
  QString m_strDocTitle = QStringLiteral("Line.rv3");

private:
  QMdiArea* m_pArea;
};

struct CPanelFixture
{
  CPanelFixture()
  {
    area.resize(1300, 900);
    area.show();
    doc.SetScaleViewFactory(&factory);
  }
  ~CPanelFixture() { doc.OnCloseDocument(); }

  // Configures nAddress with a shown display and makes its panel.
  CScaleDisplayForm* AddPanel(int nAddress, const QString& strName = QStringLiteral("Hopper"))
  {
    CScale* pScale = doc.GetScale(nAddress);
    pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    pScale->m_strName = strName;
    doc.SyncScaleViews();
    return Form(nAddress);
  }
  // The document's line on the simulator's port.
  bool ConnectTo(const CSimBus& bus)
  {
    doc.GetLine().SetPortName(bus.SlavePath());
    return doc.GetLine().OpenPort();
  }
  CScaleDisplayForm* Form(int nAddress) const
  {
    return dynamic_cast<CScaleDisplayForm*>(doc.GetScale(nAddress)->m_pView);
  }

  QMdiArea area;
  CPanelFactory factory{&area};
  CWevoDoc doc{QStringList{}};
};

// The rectangle of control nId on the panel.
inline QRect ControlRect(int nId)
{
  return PanelControlRect(FindPanelControl(nId)->m_rcDialog);
}

// The pixel a lamp's fill starts from.
inline QPoint ControlCentre(int nId)
{
  const QRect rc = ControlRect(nId);
  return rc.topLeft() + QPoint(rc.width() / 2, rc.height() / 2);
}

inline QImage Grab(QWidget* pForm)
{
  return pForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Keeps a screenshot for a person to look at when WEVO_SCREENSHOT_DIR names a directory.
inline void KeepScreenshot(const QImage& image, const QString& strName)
{
  const QString strDir = qEnvironmentVariable("WEVO_SCREENSHOT_DIR");
  if (!strDir.isEmpty())
    image.save(strDir + QLatin1Char('/') + strName);
}

Q_DECLARE_METATYPE(CWeightValue)

// A weight as the decoder leaves it: valid, with its kilograms.
inline CWeightValue Weight(double dValue, int nPounds, quint8 nUnit, quint8 nDecimals)
{
  CWeightValue value;
  value.m_dValue = dValue;
  value.m_nPounds = nPounds;
  value.m_nUnit = nUnit;
  value.m_nDecimals = nDecimals;
  value.m_bValid = 1;
  value.ToKg();
  return value;
}
