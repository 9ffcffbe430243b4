/*
 * Gives outputs other than displays a background delivery, found by output name, and puts the
 * deliveries' coded reports into words. StartAll connects and starts them, Find hands one out for
 * submitting blocks, and reports return through the connected lambda as OutputReport. The
 * deliveries point at outputs they do not own, so StopAll has to run before those outputs are
 * changed or destroyed.
 */
#include "core/output/OutputDeliveries.h"

#include "core/CoreStrings.h"
#include "core/output/Output.h"
#include "core/output/OutputDelivery.h"
#include "core/output/OutputMap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// The first switch picks the text, the second its arguments: a failure with strWhy set and
// strUnkept empty becomes IDS_OUTPUT_FAILED_WHY with three arguments. An unknown kind reads as a
// plain failure.
QString ReportText(int nKind, const QString& strOutput, qsizetype nRecords, const QString& strWhy,
                   const QString& strUnkept)
{
  int nId = IDS_OUTPUT_FAILED;
  switch (nKind) {
  case OUTPUT_REPORT_FAILED:
    if (!strUnkept.isEmpty())
      nId = strWhy.isEmpty() ? IDS_OUTPUT_FAILED_UNKEPT : IDS_OUTPUT_FAILED_WHY_UNKEPT;
    else if (!strWhy.isEmpty())
      nId = IDS_OUTPUT_FAILED_WHY;
    break;
  case OUTPUT_REPORT_RECOVERED:
    nId = IDS_OUTPUT_RECOVERED;
    break;
  case OUTPUT_REPORT_SPOOL_FULL:
    nId = IDS_OUTPUT_SPOOL_FULL;
    break;
  case OUTPUT_REPORT_LOST:
    nId = IDS_OUTPUT_LOST;
    break;
  case OUTPUT_REPORT_KEPT:
    nId = IDS_OUTPUT_KEPT;
    break;
  case OUTPUT_REPORT_NOT_KEPT:
    nId = IDS_OUTPUT_NOT_KEPT;
    break;
  default:
    break;
  }
  // Each text takes only the parts it has places for, in one pass, so that a name with a '%' in
  // it stays as it is.
  const QString strCount = QString::number(nRecords);
  switch (nId) {
  case IDS_OUTPUT_FAILED_WHY:
    return CoreString(nId).arg(strOutput, strCount, strWhy);
  case IDS_OUTPUT_FAILED_UNKEPT:
  case IDS_OUTPUT_NOT_KEPT:
    return CoreString(nId).arg(strOutput, strCount, strUnkept);
  case IDS_OUTPUT_FAILED_WHY_UNKEPT:
    return CoreString(nId).arg(strOutput, strCount, strWhy, strUnkept);
  default:
    return CoreString(nId).arg(strOutput, strCount);
  }
}

} // namespace

COutputDeliveries::COutputDeliveries(QObject* pParent) : QObject(pParent) {}

COutputDeliveries::~COutputDeliveries()
{
  StopAll();
}

void COutputDeliveries::StartAll(const COutputMap& outputs)
{
  for (qsizetype nPosition = outputs.GetStartPosition(); nPosition >= 0;) {
    QString strName;
    COutput* pOutput = outputs.GetNext(nPosition, &strName);
    // An output that already has a delivery keeps it, so a second StartAll adds only new names.
    if (pOutput->GetType() == OUTPUT_TYPE_DISPLAY || m_deliveries.count(strName))
      continue;
    auto pDelivery = std::make_unique<COutputDelivery>(pOutput);
    // strName is captured by copy, because reports arrive after the loop's variable is gone.
    connect(pDelivery.get(), &COutputDelivery::Reported, this,
            [this, strName](int nKind, qsizetype nRecords, const QString& strWhy, const QString& strUnkept) {
              emit OutputReport(nKind, strName, nRecords,
                                ReportText(nKind, strName, nRecords, strWhy, strUnkept));
            });
    pDelivery->Start(GetSpoolPath(*pOutput));
    m_deliveries.emplace(strName, std::move(pDelivery));
  }
}

void COutputDeliveries::StopAll()
{
  // Stop waits for a write in progress, one delivery after another; a failing file output can take
  // about 10 × 300 ms = 3 s.
  for (auto& [strName, pDelivery] : m_deliveries)
    pDelivery->Stop();
  m_deliveries.clear();
}

COutputDelivery* COutputDeliveries::Find(const QString& strName) const
{
  const auto it = m_deliveries.find(strName);
  return it == m_deliveries.end() ? nullptr : it->second.get();
}

QString COutputDeliveries::GetSpoolDirectory()
{
  // A service with StateDirectory= is told its folder by systemd (the first, when it has several).
  const QString strService = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
  if (!strService.isEmpty() && !QDir::isRelativePath(strService))
    return strService + QStringLiteral("/spool");
  QString strState = qEnvironmentVariable("XDG_STATE_HOME");
  // Relative values are to be ignored, as for every XDG base directory.
  if (strState.isEmpty() || QDir::isRelativePath(strState))
    strState = QDir::homePath() + QStringLiteral("/.local/state");
  return strState + QStringLiteral("/wevo/spool");
}

QString COutputDeliveries::GetSpoolPath(const COutput& output)
{
  QString strTarget = output.GetTarget();
  // Started in /data, plant.csv becomes /data/plant.csv, so the same relative name used from
  // another directory gets its own spool file.
  if (output.GetType() == OUTPUT_TYPE_FILE && !strTarget.isEmpty())
    strTarget = QFileInfo(strTarget).absoluteFilePath();
  const QByteArray key = QByteArray::number(output.GetType()) + '\n' + strTarget.toUtf8();
  // The 20 hex digits give a valid file name whatever characters the target holds. With a changed
  // key or cut, blocks kept by an earlier run would no longer be found.
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20);
  return GetSpoolDirectory() + u'/' + QString::fromLatin1(hash) + QStringLiteral(".spool");
}
