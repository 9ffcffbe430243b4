/*
 * Turns the model's statistics into labelled lines of text and shows them in a two-column form.
 * MakeLines does all the wording and the choice of lines without touching a widget, which lets the
 * lot report print the same ones. Update puts them into the form, making new rows only when their
 * number has changed, and keeps the list for GetLines.
 */
#include "gui/records/StatisticsFigures.h"

#include "gui/app/GuiStrings.h"
#include "gui/records/StatisticsModel.h"

#include <QFormLayout>
#include <QLabel>

namespace {

QString Figure(const CRecordStatistics& stats, double dValue, int nExtraDecimals)
{
  // The extra decimals go on top of those of the weights: with 1 decimal and 2 extra, 12.3456 is
  // shown as 12.346 and its unit.
  return QString::number(dValue, 'f', stats.m_nDecimals + nExtraDecimals) + u' ' +
         CWeightValue::UnitText(stats.m_nUnit);
}

QString Part(const CRecordStatistics& stats, qsizetype nCount)
{
  return GuiString(IDS_STATS_PART).arg(nCount).arg(stats.Share(nCount), 0, 'f', 1);
}

QString Verdict(bool bPass)
{
  return GuiString(bPass ? IDS_STATS_PASS : IDS_STATS_FAIL);
}

} // namespace

CStatisticsFigures::CStatisticsFigures(QWidget* pParent) : QWidget(pParent), m_pForm(new QFormLayout(this))
{
  setObjectName(QStringLiteral("figures"));
  m_pForm->setLabelAlignment(Qt::AlignLeft);
}

QList<CFigureLine> CStatisticsFigures::MakeLines(const CStatisticsModel& model)
{
  const CRecordStatistics& stats = model.GetStatistics();
  QList<CFigureLine> lines;
  lines.append({GuiString(IDS_STATS_RECORDS), QString::number(stats.m_nCount)});
  // Weights in different units have no common mean or limits, so a single failing line lists the
  // count for each unit, such as "3 kg, 2 g", in place of the figures.
  if (stats.m_bMixedUnits) {
    QStringList units;
    for (const auto& [strUnit, nCount] : stats.m_units)
      units << QStringLiteral("%1 %2").arg(nCount).arg(strUnit);
    lines.append({GuiString(IDS_STATS_MIXED), units.join(QStringLiteral(", ")), true});
  } else if (stats.HasFigures()) {
    lines.append({GuiString(IDS_STATS_MEAN), Figure(stats, stats.m_dMean, 2)});
    lines.append({GuiString(IDS_STATS_DEVIATION),
                  stats.m_bHasDeviation ? Figure(stats, stats.m_dDeviation, 2) : QStringLiteral("-")});
    lines.append({GuiString(IDS_STATS_MIN), Figure(stats, stats.m_dMin, 0)});
    lines.append({GuiString(IDS_STATS_MAX), Figure(stats, stats.m_dMax, 0)});
  }
  lines.append({GuiString(IDS_STATS_UNDER), Part(stats, stats.m_nUnder)});
  lines.append({GuiString(IDS_STATS_ACCEPT), Part(stats, stats.m_nAccept)});
  lines.append({GuiString(IDS_STATS_OVER), Part(stats, stats.m_nOver)});
  if (stats.m_nNoVerdict > 0)
    lines.append({GuiString(IDS_STATS_NO_VERDICT), QString::number(stats.m_nNoVerdict)});
  const CNominalQuantity* pNominal = model.GetNominal();
  // Without a nominal quantity there is nothing to hold the rules against, so the list ends here.
  if (!pNominal) {
    lines.append({GuiString(IDS_STATS_NOMINAL), GuiString(IDS_STATS_NO_NOMINAL)});
    return lines;
  }
  lines.append({GuiString(IDS_STATS_NOMINAL), pNominal->GetText()});
  // The limits and verdicts below are listed only once the rules have been worked out; in any
  // other state one line says that they were not applied.
  if (stats.m_nRules != RECORD_RULES_DONE) {
    lines.append({GuiString(IDS_STATS_RULES), GuiString(IDS_STATS_RULES_NOT_APPLIED)});
    return lines;
  }
  lines.append({GuiString(IDS_STATS_TNE), Figure(stats, stats.m_dTne, 1)});
  lines.append({GuiString(IDS_STATS_T1), Figure(stats, stats.m_dT1, 1)});
  lines.append({GuiString(IDS_STATS_T2), Figure(stats, stats.m_dT2, 1)});
  // The mean stands here a second time, now with its verdict. In these three lines the failing
  // flag is the opposite of the pass flag, so the colour and the word agree.
  lines.append({GuiString(IDS_STATS_RULE_MEAN),
                Figure(stats, stats.m_dMean, 2) + QStringLiteral(": ") + Verdict(stats.m_bMeanPass),
                !stats.m_bMeanPass});
  lines.append({GuiString(IDS_STATS_RULE_T1),
                Part(stats, stats.m_nBelowT1) + QStringLiteral(": ") + Verdict(stats.m_bT1Pass),
                !stats.m_bT1Pass});
  lines.append({GuiString(IDS_STATS_RULE_T2),
                QString::number(stats.m_nBelowT2) + QStringLiteral(": ") + Verdict(stats.m_bT2Pass),
                !stats.m_bT2Pass});
  return lines;
}

void CStatisticsFigures::Update(const CStatisticsModel& model)
{
  const QList<CFigureLine> lines = MakeLines(model);
  // The form starts without rows and MakeLines returns at least five lines, so the first call
  // builds the form. Later calls with the same number of lines reuse the labels, even if the lines
  // mean something else by then.
  if (lines.size() != m_lines.size()) {
    while (m_pForm->rowCount() > 0)
      m_pForm->removeRow(0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      auto* pValue = new QLabel(this);
      pValue->setObjectName(QStringLiteral("figure%1").arg(i));
      pValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
      m_pForm->addRow(new QLabel(this), pValue);
    }
  }
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Row i belongs to line i and has a label in both columns, as built above, so neither lookup
    // comes back null.
    auto* pLabel =
        qobject_cast<QLabel*>(m_pForm->itemAt(static_cast<int>(i), QFormLayout::LabelRole)->widget());
    auto* pValue =
        qobject_cast<QLabel*>(m_pForm->itemAt(static_cast<int>(i), QFormLayout::FieldRole)->widget());
    pLabel->setText(lines[i].m_strLabel);
    pValue->setText(lines[i].m_strValue);
    // The empty style matters as well: it takes the red off a reused label whose line no longer
    // fails.
    const QString strStyle =
        lines[i].m_bFailing ? QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;") : QString();
    pLabel->setStyleSheet(strStyle);
    pValue->setStyleSheet(strStyle);
  }
  m_lines = lines;
}
