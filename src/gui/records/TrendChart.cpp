/*
 * Draws net weights over time with the limits of each row and up to three level lines. The
 * constructor sets up the axes first and then the series, since AddSeries attaches each one to
 * both axes. Update rebuilds all points from the model on each call and then fits the axes to what
 * is drawn, so no state is carried from one call to the next.
 */
#include "gui/records/TrendChart.h"

#include "gui/app/GuiStrings.h"
#include "gui/records/StatisticsModel.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>

CTrendChart::CTrendChart(QWidget* pParent)
    : QChartView(new QChart, pParent), m_pTime(new QDateTimeAxis), m_pWeight(new QValueAxis)
{
  setObjectName(QStringLiteral("chartTrend"));
  setRenderHint(QPainter::Antialiasing);
  QChart* pChart = chart();
  pChart->setTitle(GuiString(IDS_STATS_TREND));
  pChart->legend()->setAlignment(Qt::AlignBottom);
  m_pTime->setFormat(QStringLiteral("HH:mm:ss"));
  m_pTime->setTitleText(GuiString(IDS_STATS_TIME));
  pChart->addAxis(m_pTime, Qt::AlignBottom);
  pChart->addAxis(m_pWeight, Qt::AlignLeft);
  m_pNet = AddSeries(GuiString(IDS_STATS_NET), QPen(QColor(0, 90, 200), 2));
  m_pLower = AddSeries(GuiString(IDS_STATS_LOWER), QPen(QColor(230, 140, 0), 1.5, Qt::DashLine));
  m_pUpper = AddSeries(GuiString(IDS_STATS_UPPER), QPen(QColor(200, 0, 0), 1.5, Qt::DashLine));
  m_pNominal = AddSeries(GuiString(IDS_STATS_QN), QPen(QColor(0, 140, 0), 1.5));
  m_pT1 = AddSeries(GuiString(IDS_STATS_T1), QPen(QColor(120, 60, 160), 1.5, Qt::DotLine));
  m_pT2 = AddSeries(GuiString(IDS_STATS_T2), QPen(QColor(80, 80, 80), 1.5, Qt::DashDotLine));
  // A line through one point draws nothing, so the markers keep a single row visible.
  m_pNet->setPointsVisible(true);
}

QLineSeries* CTrendChart::AddSeries(const QString& strName, const QPen& pen)
{
  auto* pSeries = new QLineSeries;
  pSeries->setName(strName);
  pSeries->setPen(pen);
  // The series has to belong to the chart before an axis can be attached to it. The chart owns it
  // from here on.
  chart()->addSeries(pSeries);
  pSeries->attachAxis(m_pTime);
  pSeries->attachAxis(m_pWeight);
  return pSeries;
}

qsizetype CTrendChart::GetPointCount() const
{
  return m_pNet->count();
}

void CTrendChart::Update(const CStatisticsModel& model)
{
  const CRecordStatistics& stats = model.GetStatistics();
  QList<QPointF> net;
  QList<QPointF> lower;
  QList<QPointF> upper;
  // Records in more than one unit share no axis.
  if (stats.HasFigures()) {
    for (const CWeighingRecord& row : model.GetRows()) {
      // Rows without a valid net weight leave no point, and their limits are left out with them.
      if (!row.m_net.m_bValid)
        continue;
      const double dTime = static_cast<double>(row.m_nTimeMs);
      net << QPointF(dTime, CWeighingRecord::Number(row.m_net));
      // The axis has one unit and nothing is converted, so a limit in another unit than the row's
      // net weight is skipped.
      if (row.m_lower.m_bValid && row.m_lower.m_nUnit == row.m_net.m_nUnit)
        lower << QPointF(dTime, CWeighingRecord::Number(row.m_lower));
      if (row.m_upper.m_bValid && row.m_upper.m_nUnit == row.m_net.m_nUnit)
        upper << QPointF(dTime, CWeighingRecord::Number(row.m_upper));
    }
  }
  m_pNet->replace(net);
  m_pLower->replace(lower);
  m_pUpper->replace(upper);
  const bool bRules = stats.m_nRules == RECORD_RULES_DONE && !net.isEmpty();
  // Relies on the rows being in order of time, as the database query sorts them.
  const double dFirst = net.isEmpty() ? 0 : net.first().x();
  const double dLast = net.isEmpty() ? 0 : net.last().x();
  // A level is a flat line of two points, from the first row's time to the last's. Without
  // finished rules it is emptied and hidden.
  auto level = [&](QLineSeries* pSeries, double dValue) {
    pSeries->replace(bRules ? QList<QPointF>{{dFirst, dValue}, {dLast, dValue}} : QList<QPointF>());
    pSeries->setVisible(bRules);
  };
  level(m_pNominal, stats.m_dNominal);
  level(m_pT1, stats.m_dT1);
  level(m_pT2, stats.m_dT2);
  m_pLower->setVisible(!lower.isEmpty());
  m_pUpper->setVisible(!upper.isEmpty());

  // Without points the axes get a placeholder range, the last hour and 0 to 1, as there is no
  // minimum or maximum to fit.
  if (net.isEmpty()) {
    const QDateTime now = QDateTime::currentDateTime();
    m_pTime->setRange(now.addSecs(-3600), now);
    m_pWeight->setRange(0, 1);
    m_pWeight->setTitleText(QString());
    return;
  }
  double dMin = stats.m_dMin;
  double dMax = stats.m_dMax;
  for (const QList<QPointF>* pLine : {&lower, &upper}) {
    for (const QPointF& point : *pLine) {
      dMin = std::min(dMin, point.y());
      dMax = std::max(dMax, point.y());
    }
  }
  // T2 can only lower the range and the nominal quantity only raise it, so both lines stay in view
  // even when no weight comes near them.
  if (bRules) {
    dMin = std::min(dMin, stats.m_dT2);
    dMax = std::max(dMax, stats.m_dNominal);
  }
  // The margin is 8 % of the spread, but at least 0.1 % of the maximum and at least 0.001, so
  // equal weights still get a range with some height. From 499 to 501 the spread gives 0.16 and
  // the maximum 0.501, so 0.501 is used.
  const double dMargin = std::max((dMax - dMin) * 0.08, std::max(std::abs(dMax) * 1e-3, 1e-3));
  m_pWeight->setRange(dMin - dMargin, dMax + dMargin);
  m_pWeight->applyNiceNumbers();
  m_pWeight->setTitleText(CWeightValue::UnitText(stats.m_nUnit));
  // A single point still gets a span of time to sit in.
  const qint64 nSpan = std::max<qint64>(static_cast<qint64>(dLast - dFirst), 10000);
  // The span is counted back from the last row, with a twentieth of it added at each side. A
  // single row gets 10 s, so the axis runs from 10.5 s before it to 0.5 s after it.
  m_pTime->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(dLast) - nSpan - nSpan / 20),
                    QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(dLast) + nSpan / 20));
  // Beyond one day (86400000 ms) the time of day alone would be ambiguous, so the date is added.
  m_pTime->setFormat(nSpan > 86400000 ? QStringLiteral("dd.MM. HH:mm") : QStringLiteral("HH:mm:ss"));
}
