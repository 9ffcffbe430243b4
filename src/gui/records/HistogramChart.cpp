/*
 * Sorts the valid net weights of the model's rows into classes of equal width and shows the counts
 * as bars. The constructor builds the series and both axes once; Update then empties and refills
 * them from the model's statistics and rows, so the least and greatest values it divides by must
 * belong to those same rows.
 */
#include "gui/records/HistogramChart.h"

#include "gui/app/GuiStrings.h"
#include "gui/records/StatisticsModel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

CHistogramChart::CHistogramChart(QWidget* pParent)
    : QChartView(new QChart, pParent), m_pSeries(new QBarSeries), m_pClasses(new QBarCategoryAxis),
      m_pCount(new QValueAxis)
{
  setObjectName(QStringLiteral("chartHistogram"));
  setRenderHint(QPainter::Antialiasing);
  QChart* pChart = chart();
  pChart->setTitle(GuiString(IDS_STATS_HISTOGRAM));
  pChart->legend()->hide();
  pChart->addSeries(m_pSeries);
  pChart->addAxis(m_pClasses, Qt::AlignBottom);
  pChart->addAxis(m_pCount, Qt::AlignLeft);
  // A series can only be attached to axes that the chart already holds, so this follows addSeries
  // and addAxis.
  m_pSeries->attachAxis(m_pClasses);
  m_pSeries->attachAxis(m_pCount);
  m_pSeries->setBarWidth(0.95);
  m_pCount->setLabelFormat(QStringLiteral("%d"));
  m_pCount->setTitleText(GuiString(IDS_STATS_COUNT_AXIS));
}

int CHistogramChart::ClassCount(qsizetype nValues)
{
  // The root is rounded up before the limits apply: 10 values give 4 and so 5 classes, 50 give 8,
  // 1000 give 32 and so 20.
  return std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(nValues)))), 5, 20);
}

void CHistogramChart::Update(const CStatisticsModel& model)
{
  const CRecordStatistics& stats = model.GetStatistics();
  m_pSeries->clear();
  m_pClasses->clear();
  m_counts.clear();
  if (!stats.HasFigures()) {
    m_pCount->setRange(0, 1);
    m_pCount->setTickCount(2);
    return;
  }
  const int nClasses = ClassCount(stats.m_nCount);
  const double dWidth = (stats.m_dMax - stats.m_dMin) / nClasses;
  m_counts = QList<int>(nClasses, 0);
  for (const CWeighingRecord& row : model.GetRows()) {
    if (!row.m_net.m_bValid)
      continue;
    const double dValue = CWeighingRecord::Number(row.m_net);
    // The greatest value would land one past the end: from 10 to 20 in 5 classes of 2, the value
    // 20 gives 5 and is held at 4. When all values are equal the width is 0, and they go to class
    // 0 without a division.
    const int nClass =
        dWidth > 0 ? std::min(static_cast<int>((dValue - stats.m_dMin) / dWidth), nClasses - 1) : 0;
    ++m_counts[nClass];
  }
  auto* pSet = new QBarSet(GuiString(IDS_STATS_NET));
  pSet->setColor(QColor(0, 90, 200));
  QStringList labels;
  for (int i = 0; i < nClasses; ++i) {
    *pSet << m_counts[i];
    // Each bar is labelled with the middle of its class, 11 for the one from 10 to 12.
    labels << QString::number(stats.m_dMin + dWidth * (i + 0.5), 'f', stats.m_nDecimals);
  }
  m_pSeries->append(pSet);
  m_pClasses->append(labels);
  m_pClasses->setTitleText(CWeightValue::UnitText(stats.m_nUnit));
  // Whole numbers only: up to ten a tick each, above that the axis's own round steps.
  const int nMost = std::max(1, *std::max_element(m_counts.begin(), m_counts.end()));
  m_pCount->setRange(0, nMost);
  if (nMost <= 10)
    m_pCount->setTickCount(nMost + 1);
  else
    m_pCount->applyNiceNumbers();
}
