#pragma once

#include <QString>

class CStatisticsModel;
class QWidget;

// The one-page lot report as a PDF: indicator, lot, range, time of printing, the trend and the
// histogram as shown, the figures and the verdicts.
class CLotReport
{
public:
  // Writes the report to strPath; false with the reason in strError.
  static bool Write(const QString& strPath, const CStatisticsModel& model, const QString& strIndicator,
                    QWidget* pTrend, QWidget* pHistogram, QString& strError);
};
