/*
 * Loads a set-up file into a document and prints it as one line of JSON. Each helper turns one
 * part of the loaded document into a JSON value, and Execute joins them under four keys. Nothing
 * is printed on stdout unless the whole file has loaded, so a reader gets a complete object or
 * none.
 */
#include "DumpCommand.h"

#include "CliStrings.h"
#include "Console.h"
#include "HeadlessPrompt.h"
#include "SetupFile.h"
#include "doc/Scale.h"
#include "doc/WevoDoc.h"
#include "line/IndicatorLine.h"
#include "measure/MeasLeaderRegistry.h"
#include "measure/Measurement.h"
#include "measure/MeasurementMap.h"
#include "output/Output.h"
#include "output/OutputFactory.h"
#include "output/OutputMap.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// QJsonValue has constructors for int and qint64 but none for unsigned integers; the casts pick
// the wide one, so large values keep their sign.
QJsonObject LineObject(CIndicatorLine& line)
{
  return QJsonObject{
      {QStringLiteral("port"), line.GetPortName()},
      {QStringLiteral("baud"), static_cast<qint64>(line.GetBaudRate())},
      {QStringLiteral("parity"), line.GetParity()},
      {QStringLiteral("dataBits"), line.GetDataBits()},
      {QStringLiteral("replyTimeout"), static_cast<qint64>(line.GetReplyTimeout())},
      {QStringLiteral("eolDelay"), static_cast<qint64>(line.GetEolDelay())},
      // After loading, the line reports the stored flag without having opened the port.
      {QStringLiteral("online"), line.IsOnline()},
  };
}

// Every record that is not in the state of a fresh one, in address order.
QJsonArray ScalesArray(const CWevoDoc& doc)
{
  // The defaults of CScale are the yardstick here, so changing them also changes which records are
  // left out of the dump.
  const CScale fresh;
  QJsonArray scales;
  for (int nAddress = doc.GetFirstAddress(); nAddress <= doc.GetLastAddress(); ++nAddress) {
    const CScale* pScale = doc.GetScale(nAddress);
    // These four fields are both the ones compared and the ones written. A record that differs in
    // its refresh rate alone is still listed in full; one that differs only in some other field is
    // skipped.
    if (pScale->m_nFlags == fresh.m_nFlags && pScale->m_strName == fresh.m_strName &&
        pScale->m_nRefreshMs == fresh.m_nRefreshMs && pScale->m_ptFrame == fresh.m_ptFrame)
      continue;
    scales.append(QJsonObject{
        {QStringLiteral("address"), nAddress},
        {QStringLiteral("name"), pScale->m_strName},
        {QStringLiteral("flags"), static_cast<qint64>(pScale->m_nFlags)},
        {QStringLiteral("refreshMs"), static_cast<qint64>(pScale->m_nRefreshMs)},
        {QStringLiteral("frame"), QJsonArray{pScale->m_ptFrame.x(), pScale->m_ptFrame.y()}},
    });
  }
  return scales;
}

QJsonArray OutputsArray(const COutputMap& outputs)
{
  QJsonArray array;
  // GetNext moves nPosition on itself, so the loop has no step of its own. A negative position
  // ends it, and an empty map gives an empty array.
  for (qsizetype nPosition = outputs.GetStartPosition(); nPosition >= 0;) {
    QString strName;
    const COutput* pOutput = outputs.GetNext(nPosition, &strName);
    array.append(QJsonObject{
        {QStringLiteral("name"), strName},
        {QStringLiteral("type"), pOutput->GetType()},
        {QStringLiteral("typeName"), GetOutputTypeName(pOutput->GetType())},
        {QStringLiteral("target"), pOutput->GetTarget()},
    });
  }
  return array;
}

// The file's measurements are listed with the leader's id and the name the registry gives for that
// id, so the registry must be the one of the same document.
QJsonArray MeasurementsArray(const CMeasurementMap& measurements, const CMeasLeaderRegistry& leaders)
{
  QJsonArray array;
  for (qsizetype nPosition = measurements.GetStartPosition(); nPosition >= 0;) {
    const CMeasurement* pMeasurement = measurements.GetNext(nPosition);
    array.append(QJsonObject{
        {QStringLiteral("name"), pMeasurement->m_strName},
        {QStringLiteral("leader"), pMeasurement->GetLeaderId()},
        {QStringLiteral("leaderName"), leaders.GetLeaderName(pMeasurement->GetLeaderId())},
    });
  }
  return array;
}

} // namespace

QString CDumpCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_DUMP);
}

void CDumpCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("FILE"), CliString(IDS_CLI_ARG_FILE_READ));
}

int CDumpCommand::Execute(const QCommandLineParser& parser)
{
  QStringList files;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, files, nExit))
    return nExit;

  // The measurements can only be read by the leaders that wrote them.
  CWevoDoc doc(CMeasLeaderRegistry::DefaultSearchPatterns());
  CHeadlessPrompt prompt;
  // Set before loading, so that the prompt is in place while the file is read.
  doc.SetPrompt(&prompt);
  QString strError;
  // Loading can fail with an empty error text; then nothing more is printed here and the exit code
  // alone tells of the failure.
  if (!CSetupFile::Load(doc, files.first(), strError)) {
    if (!strError.isEmpty())
      CConsole::ErrLine(strError);
    return CLI_EXIT_FAILED;
  }

  // QJsonObject keeps its keys sorted, so the output runs line, measurements, outputs, scales,
  // whatever the order here.
  const QJsonObject setup{
      {QStringLiteral("line"), LineObject(doc.GetLine())},
      {QStringLiteral("scales"), ScalesArray(doc)},
      {QStringLiteral("outputs"), OutputsArray(doc.GetOutputs())},
      {QStringLiteral("measurements"), MeasurementsArray(doc.GetMeasurements(), doc.GetLeaders())},
  };
  // Compact JSON has no line breaks and escapes those inside strings, so the added newline is the
  // only one and a script can read the set-up as a single line.
  CConsole::OutBytes(QJsonDocument(setup).toJson(QJsonDocument::Compact) + '\n');
  return CLI_EXIT_OK;
}
