#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CStatisticsModel;
class QFormLayout;

// One line of the figures: its label, its value and whether it tells of a rule that fails.
class CFigureLine
{
public:
  QString m_strLabel;
  QString m_strValue;
  bool m_bFailing = false;
};

// The figures of the rows shown and the verdicts of the prepackage rules beside the charts; a rule
// that fails stands in red.
class CStatisticsFigures : public QWidget
{
  Q_OBJECT

public:
  explicit CStatisticsFigures(QWidget* pParent = nullptr);

  void Update(const CStatisticsModel& model);
  const QList<CFigureLine>& GetLines() const { return m_lines; }

  // The lines for the model, as shown and as the lot report prints them.
  static QList<CFigureLine> MakeLines(const CStatisticsModel& model);

private:
  QFormLayout* m_pForm;
  QList<CFigureLine> m_lines;
};
