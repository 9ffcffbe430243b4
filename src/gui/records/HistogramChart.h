#pragma once

#include <QChartView>

class CStatisticsModel;
class QBarSeries;
class QBarCategoryAxis;
class QValueAxis;

// How the net weights of the rows shown spread: their count in equal classes between the least and
// the greatest.
class CHistogramChart : public QChartView
{
  Q_OBJECT

public:
  explicit CHistogramChart(QWidget* pParent = nullptr);

  // Counts the model's rows anew.
  void Update(const CStatisticsModel& model);
  // The counts of the classes, for tests.
  QList<int> GetCounts() const { return m_counts; }

  // The classes for n values: the square root of n, between 5 and 20.
  static int ClassCount(qsizetype nValues);

private:
  QBarSeries* m_pSeries;
  QBarCategoryAxis* m_pClasses;
  QValueAxis* m_pCount;
  QList<int> m_counts;
};
