/*
 * Lays out a lot's statistics on one A4 page of a PDF. Write works down the page with a running
 * height: title, heading lines, the trend across the full width, then the histogram on the left
 * with the figures beside it. Sizes derive from a line of one sixtieth of the page height, so the
 * layout follows the writer's resolution. The two charts are rendered from live widgets, and the
 * figures come from the same MakeLines that fills the window.
 */
#include "gui/records/LotReport.h"

#include "gui/app/GuiStrings.h"
#include "gui/records/StatisticsFigures.h"
#include "gui/records/StatisticsModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>

namespace {

QString RangeText(const CStatisticsModel& model)
{
  const std::vector<CWeighingRecord>& rows = model.GetRows();
  const CRecordFilter& filter = model.GetFilter();
  // A limit set in the filter wins; an open one, below 0, is replaced by the time of the first or
  // last row. With neither, the time stays -1 and the range prints as a dash.
  const qint64 nFrom =
      filter.m_nFromMs >= 0 ? filter.m_nFromMs : (rows.empty() ? -1 : rows.front().m_nTimeMs);
  const qint64 nTo = filter.m_nToMs >= 0 ? filter.m_nToMs : (rows.empty() ? -1 : rows.back().m_nTimeMs);
  if (nFrom < 0 || nTo < 0)
    return QStringLiteral("-");
  const QString strFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
  return QDateTime::fromMSecsSinceEpoch(nFrom).toString(strFormat) + QStringLiteral(" .. ") +
         QDateTime::fromMSecsSinceEpoch(nTo).toString(strFormat);
}

// Draws pWidget as it is on screen into rect, keeping its proportions, from a picture made at three
// times the screen's resolution so that it stays sharp on paper.
void DrawWidget(QPainter& painter, QWidget* pWidget, const QRect& rect)
{
  constexpr int REPORT_PICTURE_SCALE = 3;
  QImage picture(pWidget->size() * REPORT_PICTURE_SCALE, QImage::Format_ARGB32_Premultiplied);
  // With the ratio set, the widget still paints in its own units: one of 400 x 200 fills a picture
  // of 1200 x 600 pixels.
  picture.setDevicePixelRatio(REPORT_PICTURE_SCALE);
  picture.fill(Qt::white);
  {
    QPainter picturePainter(&picture);
    pWidget->render(&picturePainter);
  }
  // The tighter side decides: 400 x 200 into 1000 x 300 becomes 600 x 300, placed at the top left
  // of rect.
  const QSize size = pWidget->size().scaled(rect.size(), Qt::KeepAspectRatio);
  painter.drawImage(QRect(rect.topLeft(), size), picture);
}

} // namespace

bool CLotReport::Write(const QString& strPath, const CStatisticsModel& model, const QString& strIndicator,
                       QWidget* pTrend, QWidget* pHistogram, QString& strError)
{
  QPdfWriter writer(strPath);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // Set before the width and height are read below, since those are counted in dots of this
  // resolution.
  writer.setResolution(150);
  writer.setTitle(GuiString(IDS_STATS_REPORT_TITLE));
  writer.setCreator(GuiString(IDS_APP_TITLE));
  QPainter painter;
  if (!painter.begin(&writer)) {
    strError = GuiString(IDS_STATS_CANNOT_WRITE).arg(strPath);
    return false;
  }
  const int nWidth = writer.width();
  const int nHeight = writer.height();
  const int nLine = nHeight / 60;
  int nY = 0;

  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(nLine * 2);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(0, nY, nWidth, nLine * 3), Qt::AlignLeft | Qt::AlignVCenter,
                   GuiString(IDS_STATS_REPORT_TITLE));
  nY += nLine * 3;

  QFont body(QStringLiteral("DejaVu Sans"));
  body.setPixelSize(nLine * 3 / 4);
  painter.setFont(body);
  // A null lot means no choice of lot; an empty one that is not null is printed as it is.
  const QString strLot =
      model.GetFilter().m_strLot.isNull() ? GuiString(IDS_STATS_ALL_LOTS) : model.GetFilter().m_strLot;
  const QList<QPair<QString, QString>> heading = {
      {GuiString(IDS_STATS_INDICATOR), strIndicator},
      {GuiString(IDS_STATS_LOT), strLot},
      {GuiString(IDS_STATS_RANGE), RangeText(model)},
      {GuiString(IDS_STATS_DATABASE), CRecordDatabase::Shown(model.GetDatabase())},
      {GuiString(IDS_STATS_PRINTED),
       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
  for (const auto& [strLabel, strValue] : heading) {
    painter.drawText(QRect(0, nY, nWidth / 4, nLine), Qt::AlignLeft | Qt::AlignVCenter, strLabel);
    painter.drawText(QRect(nWidth / 4, nY, nWidth * 3 / 4, nLine), Qt::AlignLeft | Qt::AlignVCenter,
                     strValue);
    nY += nLine;
  }
  nY += nLine / 2;

  const int nChartHeight = nLine * 18;
  DrawWidget(painter, pTrend, QRect(0, nY, nWidth, nChartHeight));
  nY += nChartHeight + nLine / 2;
  const int nHistogramHeight = nLine * 14;
  DrawWidget(painter, pHistogram, QRect(0, nY, nWidth / 2, nHistogramHeight));

  // The figures start level with the histogram's top and keep their own height, as both share this
  // part of the page.
  int nFigureY = nY;
  for (const CFigureLine& line : CStatisticsFigures::MakeLines(model)) {
    painter.setPen(line.m_bFailing ? QColor(200, 0, 0) : QColor(0, 0, 0));
    // Starts from the body font for every line, so bold does not carry over from a failing line to
    // the next.
    QFont font = body;
    font.setBold(line.m_bFailing);
    painter.setFont(font);
    painter.drawText(QRect(nWidth / 2 + nLine, nFigureY, nWidth * 3 / 10, nLine),
                     Qt::AlignLeft | Qt::AlignVCenter, line.m_strLabel);
    painter.drawText(QRect(nWidth * 8 / 10, nFigureY, nWidth * 2 / 10, nLine),
                     Qt::AlignLeft | Qt::AlignVCenter, line.m_strValue);
    nFigureY += nLine;
  }
  // The document is only finished here, so an error in writing can still show up after all the
  // drawing went well.
  if (!painter.end()) {
    strError = GuiString(IDS_STATS_CANNOT_WRITE).arg(strPath);
    return false;
  }
  if (!QFileInfo(strPath).isFile()) {
    strError = GuiString(IDS_STATS_CANNOT_WRITE).arg(strPath);
    return false;
  }
  return true;
}
