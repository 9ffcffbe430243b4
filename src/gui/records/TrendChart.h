#pragma once

#include <QChartView>

class CStatisticsModel;
class QLineSeries;
class QValueAxis;
class QDateTimeAxis;

// The net weights of the rows shown over time, with the indicator's lower and upper limit as they
// were at each row and, with a nominal quantity, Qn, T1 and T2 as level lines.
class CTrendChart : public QChartView
{
  Q_OBJECT

public:
  explicit CTrendChart(QWidget* pParent = nullptr);

  // Draws the model's rows anew.
  void Update(const CStatisticsModel& model);
  // The number of points of the net weights' line, for tests.
  qsizetype GetPointCount() const;

private:
  QLineSeries* AddSeries(const QString& strName, const QPen& pen);

  QDateTimeAxis* m_pTime;
  QValueAxis* m_pWeight;
  QLineSeries* m_pNet;
  QLineSeries* m_pLower;
  QLineSeries* m_pUpper;
  QLineSeries* m_pNominal;
  QLineSeries* m_pT1;
  QLineSeries* m_pT2;
};
