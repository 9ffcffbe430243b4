#include "cli/setup/SetupJsonWriter.h"

#include "cli/setup/SetupNames.h"
#include "core/doc/Archive.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"

#include <QBuffer>
#include <QJsonArray>

namespace {

// A code by its name where it has one, else as the number, so that any stored value comes back.
QJsonValue NamedCode(SetupVocabulary nVocabulary, int nCode)
{
  const QString strName = CSetupNames::Name(nVocabulary, nCode);
  return strName.isEmpty() ? QJsonValue(nCode) : QJsonValue(strName);
}

QJsonArray FlagNames(quint32 nFlags)
{
  QJsonArray names;
  for (quint32 nBit = 1; nBit != 0; nBit <<= 1) {
    if (!(nFlags & nBit))
      continue;
    const QString strName = CSetupNames::Name(SETUP_SCALE_FLAG, static_cast<int>(nBit));
    names.append(strName.isEmpty() ? QJsonValue(static_cast<qint64>(nBit)) : QJsonValue(strName));
  }
  return names;
}

QJsonObject LineObject(CIndicatorLine& line)
{
  return QJsonObject{
      {QStringLiteral("port"), line.GetPortName()},
      {QStringLiteral("baud"), static_cast<qint64>(line.GetBaudRate())},
      {QStringLiteral("parity"), NamedCode(SETUP_PARITY, line.GetParity())},
      {QStringLiteral("dataBits"), line.GetDataBits()},
      {QStringLiteral("replyTimeout"), static_cast<qint64>(line.GetReplyTimeout())},
      {QStringLiteral("eolDelay"), static_cast<qint64>(line.GetEolDelay())},
      // After loading, the line reports the stored flag without having opened the port.
      {QStringLiteral("online"), line.IsOnline()},
  };
}

// Every record that is not in the state of a fresh one, in address order; the others are stored
// as fresh records when the text is read back.
QJsonArray ScalesArray(const CWevoDoc& doc)
{
  const CScale fresh;
  QJsonArray scales;
  for (int nAddress = doc.GetFirstAddress(); nAddress <= doc.GetLastAddress(); ++nAddress) {
    const CScale* pScale = doc.GetScale(nAddress);
    if (pScale->m_nFlags == fresh.m_nFlags && pScale->m_strName == fresh.m_strName &&
        pScale->m_nRefreshMs == fresh.m_nRefreshMs && pScale->m_ptFrame == fresh.m_ptFrame)
      continue;
    scales.append(QJsonObject{
        {QStringLiteral("address"), nAddress},
        {QStringLiteral("name"), pScale->m_strName},
        {QStringLiteral("flags"), FlagNames(pScale->m_nFlags)},
        {QStringLiteral("refreshMs"), static_cast<qint64>(pScale->m_nRefreshMs)},
        {QStringLiteral("frame"), QJsonArray{pScale->m_ptFrame.x(), pScale->m_ptFrame.y()}},
    });
  }
  return scales;
}

QJsonObject OutputObject(const QString& strName, const COutput& output)
{
  QJsonObject object{{QStringLiteral("name"), strName},
                     {QStringLiteral("type"), NamedCode(SETUP_OUTPUT_TYPE, output.GetType())}};
  switch (output.GetType()) {
  case OUTPUT_TYPE_FILE:
    object.insert(QStringLiteral("file"), static_cast<const CFileOutput&>(output).m_strFileName);
    break;
  case OUTPUT_TYPE_SERIAL: {
    const auto& serial = static_cast<const CSerialOutput&>(output);
    object.insert(QStringLiteral("port"), serial.m_strPort);
    object.insert(QStringLiteral("baud"), static_cast<qint64>(serial.m_nBaudRate));
    object.insert(QStringLiteral("parity"), NamedCode(SETUP_PARITY, serial.m_nParity));
    object.insert(QStringLiteral("dataBits"), serial.m_nDataBits);
    object.insert(QStringLiteral("stopBits"), NamedCode(SETUP_STOP_BITS, serial.m_nStopBits));
    break;
  }
  case OUTPUT_TYPE_PRINTER:
    object.insert(QStringLiteral("printer"), static_cast<const CPrinterOutput&>(output).m_strPrinterName);
    break;
  case OUTPUT_TYPE_DISPLAY: {
    const auto& display = static_cast<const CDisplayOutput&>(output);
    object.insert(QStringLiteral("title"), display.m_strTitle);
    // The flag is a 32-bit word in the file; any value but 0 and 1 is kept as its number.
    object.insert(QStringLiteral("autoClear"), display.m_bAutoClear == 0 || display.m_bAutoClear == 1
                                                   ? QJsonValue(display.m_bAutoClear == 1)
                                                   : QJsonValue(display.m_bAutoClear));
    object.insert(QStringLiteral("position"), QJsonArray{display.m_nX, display.m_nY});
    break;
  }
  }
  return object;
}

QJsonArray OutputsArray(const COutputMap& outputs)
{
  QJsonArray array;
  for (qsizetype nPosition = outputs.GetStartPosition(); nPosition >= 0;) {
    QString strName;
    const COutput* pOutput = outputs.GetNext(nPosition, &strName);
    array.append(OutputObject(strName, *pOutput));
  }
  return array;
}

QJsonArray MeasurementsArray(const CMeasurementMap& measurements, const CMeasLeaderRegistry& leaders)
{
  QJsonArray array;
  for (qsizetype nPosition = measurements.GetStartPosition(); nPosition >= 0;) {
    CMeasurement* pMeasurement = measurements.GetNext(nPosition);
    QJsonObject object{
        {QStringLiteral("name"), pMeasurement->m_strName},
        {QStringLiteral("leader"), pMeasurement->GetLeaderId()},
        {QStringLiteral("leaderName"), leaders.GetLeaderName(pMeasurement->GetLeaderId())},
    };
    if (const auto* pSettings = dynamic_cast<const CMeasSettings*>(pMeasurement)) {
      QJsonObject settings;
      for (const QString& strKey : pSettings->GetSettingKeys())
        settings.insert(strKey, pSettings->GetSetting(strKey));
      object.insert(QStringLiteral("settings"), settings);
    } else {
      object.insert(QStringLiteral("data"),
                    QString::fromLatin1(CSetupJsonWriter::StoredBytes(*pMeasurement).toBase64()));
    }
    array.append(object);
  }
  return array;
}

} // namespace

QJsonObject CSetupJsonWriter::Write(CWevoDoc& doc)
{
  return QJsonObject{
      {QStringLiteral("format"), SETUP_JSON_FORMAT},
      {QStringLiteral("version"), SETUP_JSON_VERSION},
      {QStringLiteral("line"), LineObject(doc.GetLine())},
      {QStringLiteral("scales"), ScalesArray(doc)},
      {QStringLiteral("outputs"), OutputsArray(doc.GetOutputs())},
      {QStringLiteral("measurements"), MeasurementsArray(doc.GetMeasurements(), doc.GetLeaders())},
  };
}

QByteArray CSetupJsonWriter::StoredBytes(CMeasurement& measurement)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    CArchive ar(&buffer, ARCHIVE_STORE);
    measurement.Serialize(ar);
  }
  return buffer.data();
}
