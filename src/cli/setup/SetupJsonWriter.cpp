/*
 * Turns a loaded set-up into one JSON object, and a single measurement into the bytes it stores.
 * Write takes the line, scales, outputs and measurements from the document and hands each to a
 * helper that builds that part. Codes and flag bits pass through NamedCode and FlagNames, which
 * fall back to plain numbers where CSetupNames has no word, so unnamed values survive.
 * Measurements that offer settings are written key by key; the others go through StoredBytes and
 * appear as base64.
 */
#include "cli/setup/SetupJsonWriter.h"

#include "cli/setup/OutputFields.h"
#include "cli/setup/SetupNames.h"
#include "core/doc/Archive.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/Output.h"
#include "core/output/OutputMap.h"

#include <QBuffer>
#include <QJsonArray>

namespace {

// A code by its name where it has one, else as the number, so that any stored value comes back.
QJsonValue NamedCode(SetupVocabulary nVocabulary, int nCode)
{
  // An empty name is the sign that the vocabulary lacks the code: parity 1 becomes "odd", while
  // parity 7 stays the number 7.
  const QString strName = CSetupNames::Name(nVocabulary, nCode);
  return strName.isEmpty() ? QJsonValue(nCode) : QJsonValue(strName);
}

// Splits a flag word into its set bits, lowest first, with one array entry per bit. For nFlags 13
// (1 + 4 + 8) the result is "configured", 4, "show", as bit 4 has no name; zero gives an empty
// array.
QJsonArray FlagNames(quint32 nFlags)
{
  QJsonArray names;
  // Shifting the unsigned bit 31 left gives 0, which ends the loop after all 32 bits.
  for (quint32 nBit = 1; nBit != 0; nBit <<= 1) {
    if (!(nFlags & nBit))
      continue;
    const QString strName = CSetupNames::Name(SETUP_SCALE_FLAG, static_cast<int>(nBit));
    // The number goes through qint64 because bit 31, 2147483648, does not fit a positive int.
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
    // The test must cover each field written below: a record whose only change lay in an untested
    // field would be left out and lose it.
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

// A field's value as the text form writes it: codes by name, a switch of 0 or 1 as true or false.
QJsonValue FieldValue(const COutputField& field, const COutput& output)
{
  const QJsonValue value = field.pGet(output);
  switch (field.nKind) {
  case OUTPUT_FIELD_CODE:
    return NamedCode(field.nVocabulary, value.toInt());
  case OUTPUT_FIELD_SWITCH:
    // Only 0 and 1 turn into false and true; a stored 2 stays the number 2, since true would lose
    // it.
    return value.toInteger() == 0 || value.toInteger() == 1 ? QJsonValue(value.toInteger() == 1) : value;
  default:
    return value;
  }
}

QJsonObject OutputObject(const QString& strName, const COutput& output)
{
  QJsonObject object{{QStringLiteral("name"), strName},
                     {QStringLiteral("type"), NamedCode(SETUP_OUTPUT_TYPE, output.GetType())}};
  for (const COutputField& field : COutputFields::Of(output.GetType()))
    object.insert(field.strKey, FieldValue(field, output));
  return object;
}

QJsonArray OutputsArray(const COutputMap& outputs)
{
  QJsonArray array;
  // GetNext moves nPosition on and a negative position ends the walk, so the loop header has no
  // step of its own.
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
    // The object's run-time type decides its form: one that is also a CMeasSettings lists its own
    // keys, so a new kind with settings needs no change here.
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
    // The inner block destroys the archive before the buffer is read, so whatever its destructor
    // still writes is part of the returned bytes.
    CArchive ar(&buffer, ARCHIVE_STORE);
    measurement.Serialize(ar);
  }
  return buffer.data();
}
