/*
 * Fills a document from the JSON form of a set-up and stops at the first error, which it reports
 * with the source, the line and, where there is one, the field. Read parses the text, builds a
 * CJsonLocator for the line numbers and then reads line, scales, outputs and measurements in that
 * order. Small typed readers check one value each; they leave the caller's variable alone when a
 * member is absent, so what it held before is the default. Errors go through Fail, which stores
 * the message and returns false up the call chain. Values are stored as they are read, so a failed
 * Read can leave the document partly filled.
 */
#include "cli/setup/SetupJsonReader.h"

#include "cli/CliStrings.h"
#include "cli/setup/LeaderLookup.h"
#include "cli/setup/OutputFields.h"
#include "cli/setup/SetupJsonWriter.h"
#include "core/CoreStrings.h"
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/Scale.h"
#include "core/doc/ScaleTable.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/Output.h"
#include "core/output/OutputFactory.h"
#include "core/output/OutputMap.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <limits>
#include <memory>

namespace {

// The limits are qint64 so that signed and unsigned 32-bit ranges go through the same number
// check.
constexpr qint64 JSON_MAX_U32 = std::numeric_limits<quint32>::max();
constexpr qint64 JSON_MIN_I32 = std::numeric_limits<qint32>::min();
constexpr qint64 JSON_MAX_I32 = std::numeric_limits<qint32>::max();

// Builds the path in the form CJsonLocator records, since Fail looks the line up by it:
// "scales[0]" and "name" give "scales[0].name", and at the top level the key stands alone.
QString Member(const QString& strPath, const QString& strKey)
{
  return strPath.isEmpty() ? strKey : strPath + QLatin1Char('.') + strKey;
}

// Indexes count from 0, as in the locator: the second output is "outputs[1]".
QString Item(const QString& strPath, qsizetype nIndex)
{
  return QStringLiteral("%1[%2]").arg(strPath).arg(nIndex);
}

// Loads an object's fields from the bytes an archive holds; the object reads them as from a file.
template <typename TLoad> bool LoadFrom(const QByteArray& bytes, TLoad load, qint64& nLeft)
{
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  try {
    CArchive ar(&buffer, ARCHIVE_LOAD);
    load(ar);
  } catch (const CArchiveException&) {
    // The bytes ended early or did not fit the object, which may by now be partly loaded; nLeft is
    // not set.
    return false;
  }
  // What the object did not read is left for the caller to judge, as a surplus is no error to the
  // archive.
  nLeft = buffer.bytesAvailable();
  return true;
}

} // namespace

CSetupJsonReader::CSetupJsonReader(const QByteArray& text, const QString& strSource)
    : m_text(text), m_strSource(strSource)
{
}

// The checks that need the raw text come first, as the parsed document no longer shows line breaks
// or repeated keys. Only then are the members read into doc.
bool CSetupJsonReader::Read(CWevoDoc& doc, QString& strError)
{
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(m_text, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    // No locator exists yet, because it can only walk valid JSON; the line is counted from the
    // parser's byte offset instead.
    strError = CliString(IDS_CLI_JSON_AT_LINE)
                   .arg(m_strSource)
                   .arg(CJsonLocator::LineAtOffset(m_text, parseError.offset))
                   .arg(CliString(IDS_CLI_JSON_SYNTAX).arg(parseError.errorString()));
    return false;
  }
  // A text that no field can hold is refused before it is made a string: that would cost twice
  // its size again. Six bytes per character are the most an escape (\uXXXX) takes; a measurement's
  // stored bytes are no field.
  m_pLocator = std::make_unique<CJsonLocator>(m_text, ARCHIVE_MAX_TEXT * 6);
  // The limit is in bytes of the source text, so a string that passes here can still have too many
  // characters; FitsAField counts those later. Paths ending in ".data" are let through because
  // stored measurement bytes may be of any length.
  for (const QString& strLong : m_pLocator->GetLongStrings()) {
    if (!strLong.endsWith(QLatin1String(".data"))) {
      strError = CliString(IDS_CLI_JSON_AT_FIELD)
                     .arg(m_strSource)
                     .arg(m_pLocator->LineOf(strLong))
                     .arg(strLong, CliString(IDS_CLI_JSON_TEXT_TOO_LONG).arg(ARCHIVE_MAX_TEXT));
      return false;
    }
  }
  // QJsonDocument keeps the last of two equal keys without a word, so the repetition can only be
  // found in the text. Without this check the first value would be lost unnoticed.
  if (!m_pLocator->GetDuplicatePath().isEmpty()) {
    strError = CliString(IDS_CLI_JSON_AT_FIELD)
                   .arg(m_strSource)
                   .arg(m_pLocator->GetDuplicateLine())
                   .arg(m_pLocator->GetDuplicatePath(),
                        CliString(IDS_CLI_JSON_DUPLICATE_KEY).arg(m_pLocator->GetFirstLine()));
    return false;
  }
  // The lambda is called on the spot: every failure inside can return at once, and the message is
  // still copied to strError in one place below.
  const bool bRead = [&] {
    if (!json.isObject())
      return Fail(QString(), CliString(IDS_CLI_JSON_NOT_OBJECT));
    const QJsonObject setup = json.object();
    if (!OnlyKeys(setup, QString(),
                  {QStringLiteral("format"), QStringLiteral("version"), QStringLiteral("line"),
                   QStringLiteral("scales"), QStringLiteral("outputs"), QStringLiteral("measurements")}))
      return false;
    // Preset with the expected format, so that a text without the member passes the comparison
    // below.
    QString strFormat = SETUP_JSON_FORMAT;
    if (!Text(setup, QString(), QStringLiteral("format"), strFormat))
      return false;
    if (strFormat != SETUP_JSON_FORMAT)
      return Fail(QStringLiteral("format"), CliString(IDS_CLI_JSON_FORMAT).arg(SETUP_JSON_FORMAT));
    // Preset in the same way; a missing version counts as the current one.
    qint64 nVersion = SETUP_JSON_VERSION;
    if (!Number(setup, QString(), QStringLiteral("version"), 0, JSON_MAX_I32, nVersion))
      return false;
    if (nVersion != SETUP_JSON_VERSION)
      return Fail(QStringLiteral("version"),
                  CliString(IDS_CLI_JSON_VERSION).arg(nVersion).arg(SETUP_JSON_VERSION));
    // An absent line is accepted and becomes an empty object below, so ReadLine still runs and
    // works from the line's current values.
    const QJsonValue line = setup.value(QStringLiteral("line"));
    if (!line.isUndefined() && !line.isObject())
      return Fail(QStringLiteral("line"), CliString(IDS_CLI_JSON_NOT_OBJECT));
    // The && chain stops at the first part that fails, which leaves the parts after it unread.
    return ReadLine(line.toObject(), doc.GetLine()) &&
           ReadScales(setup.value(QStringLiteral("scales")), doc) &&
           ReadOutputs(setup.value(QStringLiteral("outputs")), doc) &&
           ReadMeasurements(setup.value(QStringLiteral("measurements")), doc);
  }();
  strError = m_strError;
  return bRead;
}

// Returns false in each case, so that a caller can report and leave in one statement. It needs
// m_pLocator, so it may only be called once Read has built it. A path that is not in the text,
// such as a missing member, gets the line of the object around it.
bool CSetupJsonReader::Fail(const QString& strPath, const QString& strWhy)
{
  const int nLine = m_pLocator->LineOf(strPath);
  // The empty path stands for the whole text and gets the message without a field name.
  m_strError = strPath.isEmpty()
                   ? CliString(IDS_CLI_JSON_AT_LINE).arg(m_strSource).arg(nLine).arg(strWhy)
                   : CliString(IDS_CLI_JSON_AT_FIELD).arg(m_strSource).arg(nLine).arg(strPath, strWhy);
  return false;
}

// An unknown key is an error and not skipped, so a misspelt "buad" cannot pass as a missing
// "baud". The message lists the allowed keys; the first unknown key found ends the search.
bool CSetupJsonReader::OnlyKeys(const QJsonObject& object, const QString& strPath, const QStringList& keys)
{
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (!keys.contains(it.key()))
      return Fail(Member(strPath, it.key()),
                  CliString(IDS_CLI_JSON_UNKNOWN_KEY).arg(keys.join(QStringLiteral(", "))));
  }
  return true;
}

// Counts the QString's UTF-16 units, after escapes are resolved; a text of exactly
// ARCHIVE_MAX_TEXT still fits.
bool CSetupJsonReader::FitsAField(const QString& strPath, const QString& strValue)
{
  // Refused here, with its field, rather than by the file written from it.
  if (strValue.size() <= ARCHIVE_MAX_TEXT)
    return true;
  return Fail(strPath, CWevoDoc::DescribeTextTooLong(strValue.size()));
}

// Absent and null differ here: an absent member keeps strValue and succeeds, while null is present
// but no string and is refused. The same holds for the other readers that take an object and a
// key.
bool CSetupJsonReader::Text(const QJsonObject& object, const QString& strPath, const QString& strKey,
                            QString& strValue)
{
  const QJsonValue value = object.value(strKey);
  if (value.isUndefined())
    return true;
  if (!value.isString())
    return Fail(Member(strPath, strKey), CliString(IDS_CLI_JSON_NOT_TEXT));
  strValue = value.toString();
  return FitsAField(Member(strPath, strKey), strValue);
}

// Returns true with nValue unchanged when the member is absent, so the caller sets the default
// beforehand.
bool CSetupJsonReader::Number(const QJsonObject& object, const QString& strPath, const QString& strKey,
                              qint64 nMin, qint64 nMax, qint64& nValue)
{
  const QJsonValue value = object.value(strKey);
  return value.isUndefined() || NumberValue(value, Member(strPath, strKey), nMin, nMax, nValue);
}

bool CSetupJsonReader::NumberValue(const QJsonValue& value, const QString& strPath, qint64 nMin, qint64 nMax,
                                   qint64& nValue)
{
  const double dValue = value.toDouble();
  // The range is tested before the cast, because converting a double outside the range of qint64
  // is undefined. The last test refuses fractions: 9600.5 becomes 9600 and no longer matches,
  // while 9600.0 passes. A quoted "9600" fails isDouble.
  if (!value.isDouble() || dValue < static_cast<double>(nMin) || dValue > static_cast<double>(nMax) ||
      dValue != static_cast<double>(static_cast<qint64>(dValue)))
    return Fail(strPath, CliString(IDS_CLI_JSON_NOT_NUMBER).arg(nMin).arg(nMax));
  nValue = static_cast<qint64>(dValue);
  return true;
}

// Takes true and false only; the numbers 0 and 1 are refused.
bool CSetupJsonReader::Flag(const QJsonObject& object, const QString& strPath, const QString& strKey,
                            bool& bValue)
{
  const QJsonValue value = object.value(strKey);
  if (value.isUndefined())
    return true;
  if (!value.isBool())
    return Fail(Member(strPath, strKey), CliString(IDS_CLI_JSON_NOT_BOOL));
  bValue = value.toBool();
  return true;
}

// nMax carries through to CodeValue, where 0 means that names alone are accepted.
bool CSetupJsonReader::Code(const QJsonObject& object, const QString& strPath, const QString& strKey,
                            SetupVocabulary nVocabulary, int nMax, int& nCode)
{
  const QJsonValue value = object.value(strKey);
  return value.isUndefined() || CodeValue(value, Member(strPath, strKey), nVocabulary, nMax, nCode);
}

bool CSetupJsonReader::CodeValue(const QJsonValue& value, const QString& strPath, SetupVocabulary nVocabulary,
                                 int nMax, int& nCode)
{
  // A number is taken as the code itself when the caller allows it: with nMax 255 a parity of 200
  // is kept although it may have no name. With nMax 0 a number falls through to the name lookup
  // and is refused there.
  if (value.isDouble() && nMax > 0) {
    qint64 nNumber = 0;
    if (!NumberValue(value, strPath, 0, nMax, nNumber))
      return false;
    nCode = static_cast<int>(nNumber);
    return true;
  }
  // Anything but a string becomes -1, so that a wrong type and an unknown name end in the same
  // message with the list of names.
  const int nNamed = value.isString() ? CSetupNames::Code(nVocabulary, value.toString()) : -1;
  if (nNamed < 0)
    return Fail(strPath,
                CliString(IDS_CLI_JSON_NOT_NAME).arg(CSetupNames::Join(CSetupNames::Names(nVocabulary))));
  nCode = nNamed;
  return true;
}

// The array may mix names and numbers, and all of them are combined by OR.
bool CSetupJsonReader::FlagsValue(const QJsonValue& value, const QString& strPath, quint32& nFlags)
{
  if (!value.isArray())
    return Fail(strPath, CliString(IDS_CLI_JSON_NOT_ARRAY));
  const QJsonArray list = value.toArray();
  // Starts from zero, so the list replaces the caller's default flags instead of adding to them;
  // an empty array means no flags at all.
  nFlags = 0;
  for (qsizetype nIndex = 0; nIndex < list.size(); ++nIndex) {
    qint64 nBit = 0;
    // Numbers are handled here with the full 32-bit range, which is why CodeValue below is given 0
    // and sees only names.
    if (list.at(nIndex).isDouble()) {
      if (!NumberValue(list.at(nIndex), Item(strPath, nIndex), 0, JSON_MAX_U32, nBit))
        return false;
    } else {
      int nNamed = 0;
      if (!CodeValue(list.at(nIndex), Item(strPath, nIndex), SETUP_SCALE_FLAG, 0, nNamed))
        return false;
      nBit = nNamed;
    }
    // A number may carry several bits at once: [1, 6] gives 7.
    nFlags |= static_cast<quint32>(nBit);
  }
  return true;
}

// Both coordinates are checked before either is stored, so a failure leaves nX and nY as they
// were.
bool CSetupJsonReader::Point(const QJsonObject& object, const QString& strPath, const QString& strKey,
                             qint32& nX, qint32& nY)
{
  const QJsonValue value = object.value(strKey);
  if (value.isUndefined())
    return true;
  const QString strPointPath = Member(strPath, strKey);
  const QJsonArray pair = value.toArray();
  // toArray gives an empty array for another type, but isArray is asked first, so the size only
  // decides for real arrays: [10] and [10, 20, 30] are both refused.
  if (!value.isArray() || pair.size() != 2)
    return Fail(strPointPath, CliString(IDS_CLI_JSON_NOT_POINT));
  qint64 nReadX = 0;
  qint64 nReadY = 0;
  if (!NumberValue(pair.at(0), Item(strPointPath, 0), JSON_MIN_I32, JSON_MAX_I32, nReadX) ||
      !NumberValue(pair.at(1), Item(strPointPath, 1), JSON_MIN_I32, JSON_MAX_I32, nReadY))
    return false;
  nX = static_cast<qint32>(nReadX);
  nY = static_cast<qint32>(nReadY);
  return true;
}

// Collects all fields in local variables first and hands them to the line in one go, so an error
// in a member leaves the line untouched.
bool CSetupJsonReader::ReadLine(const QJsonObject& object, CIndicatorLine& line)
{
  const QString strPath = QStringLiteral("line");
  if (!OnlyKeys(object, strPath,
                {QStringLiteral("port"), QStringLiteral("baud"), QStringLiteral("parity"),
                 QStringLiteral("dataBits"), QStringLiteral("replyTimeout"), QStringLiteral("eolDelay"),
                 QStringLiteral("online")}))
    return false;
  // The line's present values serve as defaults for absent members; only online does not follow
  // this and starts as false.
  QString strPort = line.GetPortName();
  qint64 nBaud = line.GetBaudRate();
  int nParity = line.GetParity();
  qint64 nReplyTimeout = line.GetReplyTimeout();
  qint64 nEolDelay = line.GetEolDelay();
  bool bOnline = false;
  if (!Text(object, strPath, QStringLiteral("port"), strPort) ||
      !Number(object, strPath, QStringLiteral("baud"), 0, JSON_MAX_U32, nBaud) ||
      !Code(object, strPath, QStringLiteral("parity"), SETUP_PARITY, 255, nParity) ||
      !Number(object, strPath, QStringLiteral("replyTimeout"), 0, JSON_MAX_U32, nReplyTimeout) ||
      !Number(object, strPath, QStringLiteral("eolDelay"), 0, JSON_MAX_U32, nEolDelay) ||
      !Flag(object, strPath, QStringLiteral("online"), bOnline))
    return false;
  // Without its own member the data bits follow the parity, as the line's setter has them.
  qint64 nDataBits = nParity == 0 ? 8 : 7;
  // Has to come after the parity, from which the default is taken: parity 0 gives 8 data bits,
  // another code gives 7. A member of its own overrides either.
  if (!Number(object, strPath, QStringLiteral("dataBits"), 0, 255, nDataBits))
    return false;

  // The data bits are stored on their own, so the line takes every field as from a file.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends the archive's life before the buffer's bytes are read back below.
    CArchive ar(&buffer, ARCHIVE_STORE);
    // Order and width of these values must match what CIndicatorLine::Serialize reads, hence the
    // explicit casts. The limits given to the readers above keep the values within the types they
    // are cast to. A field added to Serialize has to be added here at the same place.
    ar << static_cast<quint32>(nEolDelay) << qint32(bOnline ? 1 : 0) << static_cast<quint32>(nReplyTimeout)
       << static_cast<quint8>(nDataBits) << strPort << static_cast<quint8>(nParity)
       << static_cast<quint32>(nBaud);
  }
  qint64 nLeft = 0;
  return LoadFrom(
      buffer.data(), [&line](CArchive& ar) { line.Serialize(ar); }, nLeft);
}

// Scales not listed in the text are not touched. Each entry is found by its address, so the order
// of the array does not matter.
bool CSetupJsonReader::ReadScales(const QJsonValue& value, CWevoDoc& doc)
{
  const QString strPath = QStringLiteral("scales");
  if (value.isUndefined())
    return true;
  if (!value.isArray())
    return Fail(strPath, CliString(IDS_CLI_JSON_NOT_ARRAY));
  const QJsonArray scales = value.toArray();
  // Remembers the addresses used so far; a second entry for one address would otherwise overwrite
  // the first.
  QSet<int> seen;
  for (qsizetype nIndex = 0; nIndex < scales.size(); ++nIndex) {
    const QString strItem = Item(strPath, nIndex);
    if (!scales.at(nIndex).isObject())
      return Fail(strItem, CliString(IDS_CLI_JSON_NOT_OBJECT));
    const QJsonObject object = scales.at(nIndex).toObject();
    if (!OnlyKeys(object, strItem,
                  {QStringLiteral("address"), QStringLiteral("name"), QStringLiteral("flags"),
                   QStringLiteral("refreshMs"), QStringLiteral("frame")}))
      return false;
    // Asked for separately because Number accepts an absent member, which would leave the address
    // at 0.
    if (!object.contains(QStringLiteral("address")))
      return Fail(Member(strItem, QStringLiteral("address")), CliString(IDS_CLI_JSON_MISSING));
    qint64 nAddress = 0;
    if (!Number(object, strItem, QStringLiteral("address"), DOC_FIRST_ADDRESS, DOC_LAST_ADDRESS, nAddress))
      return false;
    if (seen.contains(static_cast<int>(nAddress)))
      return Fail(Member(strItem, QStringLiteral("address")),
                  CliString(IDS_CLI_JSON_ADDRESS_TWICE).arg(nAddress));
    seen.insert(static_cast<int>(nAddress));

    // The pointer is used without a null check because the address was held to DOC_FIRST_ADDRESS
    // to DOC_LAST_ADDRESS above.
    CScale& scale = *doc.GetScale(static_cast<int>(nAddress));
    qint64 nRefreshMs = scale.m_nRefreshMs;
    // Unlike the refresh time, the frame does not start from the scale's own value: without the
    // member it is set to (0, 0).
    qint32 nX = 0;
    qint32 nY = 0;
    // The name is read straight into the scale, so it is already changed if one of the following
    // members fails.
    if (!Text(object, strItem, QStringLiteral("name"), scale.m_strName) ||
        !Number(object, strItem, QStringLiteral("refreshMs"), 0, JSON_MAX_U32, nRefreshMs) ||
        !Point(object, strItem, QStringLiteral("frame"), nX, nY))
      return false;
    scale.m_nRefreshMs = static_cast<quint32>(nRefreshMs);
    scale.m_ptFrame = QPoint(nX, nY);

    // A scale that is listed without flags counts as configured and shows its display. Given flags
    // replace both, so a list has to name them again to keep them.
    quint32 nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    const QJsonValue flags = object.value(QStringLiteral("flags"));
    if (!flags.isUndefined() && !FlagsValue(flags, Member(strItem, QStringLiteral("flags")), nFlags))
      return false;
    scale.m_nFlags = nFlags;
  }
  // The values just read are the document's starting state and not a change made to it, so the
  // mark is cleared once all scales are in.
  doc.GetScaleTable().SetModified(0);
  return true;
}

// Creates each output by its type, fills it through the field table of that type and gives it to
// the document.
bool CSetupJsonReader::ReadOutputs(const QJsonValue& value, CWevoDoc& doc)
{
  const QString strPath = QStringLiteral("outputs");
  if (value.isUndefined())
    return true;
  if (!value.isArray())
    return Fail(strPath, CliString(IDS_CLI_JSON_NOT_ARRAY));
  const QJsonArray outputs = value.toArray();
  for (qsizetype nIndex = 0; nIndex < outputs.size(); ++nIndex) {
    const QString strItem = Item(strPath, nIndex);
    if (!outputs.at(nIndex).isObject())
      return Fail(strItem, CliString(IDS_CLI_JSON_NOT_OBJECT));
    const QJsonObject object = outputs.at(nIndex).toObject();
    QString strName;
    int nType = 0;
    // Both members are asked for first because Text and Code pass over an absent one, which would
    // leave an empty name or type 0.
    if (!object.contains(QStringLiteral("name")))
      return Fail(Member(strItem, QStringLiteral("name")), CliString(IDS_CLI_JSON_MISSING));
    if (!object.contains(QStringLiteral("type")))
      return Fail(Member(strItem, QStringLiteral("type")), CliString(IDS_CLI_JSON_MISSING));
    // With a highest number of 0 the type must be a name from the vocabulary; a number is refused.
    if (!Text(object, strItem, QStringLiteral("name"), strName) ||
        !Code(object, strItem, QStringLiteral("type"), SETUP_OUTPUT_TYPE, 0, nType))
      return false;
    if (strName.isEmpty())
      return Fail(Member(strItem, QStringLiteral("name")), CliString(IDS_CLI_NAME_NEEDED));

    std::unique_ptr<COutput> pOutput = CreateOutput(nType);
    pOutput->m_strName = strName;
    const QList<COutputField>& fields = COutputFields::Of(nType);
    // The allowed keys depend on the type, so "baud" is accepted for a serial output and refused
    // for a file.
    QStringList keys = {QStringLiteral("name"), QStringLiteral("type")};
    for (const COutputField& field : fields)
      keys << field.strKey;
    if (!OnlyKeys(object, strItem, keys))
      return false;
    // Goes through the table and not the text, so fields are set in table order however the
    // members are written.
    for (const COutputField& field : fields) {
      if (!ReadField(object, strItem, field, *pOutput))
        return false;
    }
    // The collection refuses a second output of one name, as the Outputs page does.
    if (!doc.GetOutputs().Add(pOutput.get()))
      return Fail(Member(strItem, QStringLiteral("name")), CliString(IDS_CLI_OUTPUT_EXISTS));
    // The collection owns the output once Add has accepted it. Releasing any earlier would leak an
    // output that Add refuses; until then the unique_ptr deletes it on each early return.
    pOutput.release();
  }
  // As with the scales, loading does not count as a change.
  doc.GetOutputs().SetModified(false);
  return true;
}

// Checks the value by the kind of the field and only then calls its setter, which relies on this
// check. An absent member leaves the output with the value it was created with.
bool CSetupJsonReader::ReadField(const QJsonObject& object, const QString& strPath, const COutputField& field,
                                 COutput& output)
{
  const QJsonValue value = object.value(field.strKey);
  if (value.isUndefined())
    return true;
  const QString strFieldPath = Member(strPath, field.strKey);
  switch (field.nKind) {
  case OUTPUT_FIELD_TEXT:
  case OUTPUT_FIELD_PATH:
    if (!value.isString())
      return Fail(strFieldPath, CliString(IDS_CLI_JSON_NOT_TEXT));
    if (!FitsAField(strFieldPath, value.toString()))
      return false;
    field.pSet(output, value);
    return true;
  // Only nMin and nMax count here, not field.choices: a baud rate of 12345 in a text is accepted
  // although the option takes listed speeds only.
  case OUTPUT_FIELD_NUMBER: {
    qint64 nValue = 0;
    if (!NumberValue(value, strFieldPath, field.nMin, field.nMax, nValue))
      return false;
    field.pSet(output, nValue);
    return true;
  }
  case OUTPUT_FIELD_CODE: {
    int nCode = 0;
    if (!CodeValue(value, strFieldPath, field.nVocabulary, static_cast<int>(field.nMax), nCode))
      return false;
    field.pSet(output, nCode);
    return true;
  }
  case OUTPUT_FIELD_SWITCH: {
    // true becomes 1 and false 0. A number skips this and is checked by the next line, so a stored
    // 5 stays 5 and is not reduced to 1.
    qint64 nValue = value.isBool() && value.toBool() ? 1 : 0;
    if (!value.isBool() && !NumberValue(value, strFieldPath, field.nMin, field.nMax, nValue))
      return false;
    field.pSet(output, nValue);
    return true;
  }
  case OUTPUT_FIELD_POINT: {
    qint32 nX = 0;
    qint32 nY = 0;
    // Gets the outer path and the key, because Point looks the member up and builds the field's
    // path itself.
    if (!Point(object, strPath, field.strKey, nX, nY))
      return false;
    field.pSet(output, QJsonArray{nX, nY});
    return true;
  }
  }
  return true;
}

// The entries are added one by one, so those before a faulty one are already in the document when
// this returns false.
bool CSetupJsonReader::ReadMeasurements(const QJsonValue& value, CWevoDoc& doc)
{
  const QString strPath = QStringLiteral("measurements");
  if (value.isUndefined())
    return true;
  if (!value.isArray())
    return Fail(strPath, CliString(IDS_CLI_JSON_NOT_ARRAY));
  const QJsonArray measurements = value.toArray();
  for (qsizetype nIndex = 0; nIndex < measurements.size(); ++nIndex) {
    const QString strItem = Item(strPath, nIndex);
    if (!measurements.at(nIndex).isObject())
      return Fail(strItem, CliString(IDS_CLI_JSON_NOT_OBJECT));
    if (!ReadMeasurement(measurements.at(nIndex).toObject(), strItem, doc))
      return false;
  }
  doc.GetMeasurements().SetModified(false);
  return true;
}

// Builds one measurement in steps that depend on each other: check the name, create the object
// from its leader, load either data or settings into it, and add it last. The unique_ptr owns it
// until then, so a failure on the way deletes it.
bool CSetupJsonReader::ReadMeasurement(const QJsonObject& object, const QString& strPath, CWevoDoc& doc)
{
  if (!OnlyKeys(object, strPath,
                {QStringLiteral("name"), QStringLiteral("leader"), QStringLiteral("leaderName"),
                 QStringLiteral("settings"), QStringLiteral("data")}))
    return false;
  QString strName;
  if (!object.contains(QStringLiteral("name")))
    return Fail(Member(strPath, QStringLiteral("name")), CliString(IDS_CLI_JSON_MISSING));
  if (!Text(object, strPath, QStringLiteral("name"), strName))
    return false;
  if (strName.isEmpty())
    return Fail(Member(strPath, QStringLiteral("name")), CliString(IDS_CLI_NAME_NEEDED));
  // Looked up before the leader is created, so a repeated name is reported ahead of faults in the
  // rest of the entry.
  if (doc.GetMeasurements().Find(strName))
    return Fail(Member(strPath, QStringLiteral("name")), CliString(IDS_CLI_MEASUREMENT_EXISTS));

  // The number is what the file stores; the display name serves files written by hand.
  const CMeasLeaderRegistry& leaders = doc.GetLeaders();
  std::unique_ptr<CMeasurement> pMeasurement;
  QString strLeaderPath = Member(strPath, QStringLiteral("leader"));
  // The number takes precedence: when both members are present, leaderName is not read at all.
  if (object.contains(QStringLiteral("leader"))) {
    qint64 nLeader = 0;
    // The upper limit is the largest quint16, so the cast below cannot turn one leader number into
    // another.
    if (!Number(object, strPath, QStringLiteral("leader"), 0, 0xFFFF, nLeader))
      return false;
    pMeasurement.reset(leaders.CreateInstance(static_cast<quint16>(nLeader)));
    if (!pMeasurement)
      return Fail(strLeaderPath,
                  CoreString(IDS_LEADER_UNKNOWN).replace(QLatin1String("%i"), QString::number(nLeader)));
  } else {
    // From here on messages point to leaderName, the member that is now required.
    strLeaderPath = Member(strPath, QStringLiteral("leaderName"));
    QString strLeaderName;
    if (!object.contains(QStringLiteral("leaderName")))
      return Fail(strLeaderPath, CliString(IDS_CLI_JSON_MISSING));
    if (!Text(object, strPath, QStringLiteral("leaderName"), strLeaderName))
      return false;
    pMeasurement.reset(CLeaderLookup::Create(leaders, strLeaderName));
    if (!pMeasurement)
      return Fail(strLeaderPath, CLeaderLookup::UnknownText(leaders, strLeaderName));
  }

  const QJsonValue settings = object.value(QStringLiteral("settings"));
  const QJsonValue data = object.value(QStringLiteral("data"));
  // The two are alternative ways to give the same content. With neither, the measurement stays as
  // its leader created it.
  if (!settings.isUndefined() && !data.isUndefined())
    return Fail(Member(strPath, QStringLiteral("data")), CliString(IDS_CLI_JSON_SETTINGS_OR_DATA));
  if (!data.isUndefined()) {
    const QString strDataPath = Member(strPath, QStringLiteral("data"));
    // Without the abort option Qt would skip characters that are not base64 and decode the rest,
    // so damaged data could pass as shorter data.
    const auto decoded =
        QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The type has to be tested as well, since toString gives an empty text for a number or
    // object, and that decodes without error to no bytes.
    if (!data.isString() || !decoded)
      return Fail(strDataPath, CliString(IDS_CLI_JSON_NOT_BASE64));
    qint64 nLeft = 0;
    if (!LoadFrom(
            *decoded, [&pMeasurement](CArchive& ar) { pMeasurement->Serialize(ar); }, nLeft))
      return Fail(strDataPath, CliString(IDS_CLI_JSON_DATA_DAMAGED));
    // Bytes left over show that the data does not belong to this leader's measurement: if 20 are
    // given and Serialize reads 16, the message reports 4.
    if (nLeft > 0)
      return Fail(strDataPath, CliString(IDS_CLI_JSON_DATA_EXTRA).arg(nLeft));
  }
  // Assigned after the data is loaded, so that the name in the text holds whatever Serialize did
  // to the object.
  pMeasurement->m_strName = strName;
  if (!settings.isUndefined()) {
    const QString strSettingsPath = Member(strPath, QStringLiteral("settings"));
    // Only measurements that also implement CMeasSettings can take named settings; for others the
    // cast gives null and the message names the leader.
    auto* pSettings = dynamic_cast<CMeasSettings*>(pMeasurement.get());
    if (!pSettings)
      return Fail(
          strSettingsPath,
          CliString(IDS_CLI_NO_SETTINGS_BY_NAME).arg(leaders.GetLeaderName(pMeasurement->GetLeaderId())));
    if (!settings.isObject())
      return Fail(strSettingsPath, CliString(IDS_CLI_JSON_NOT_OBJECT));
    const QJsonObject values = settings.toObject();
    // QJsonObject iterates in its own key order and not in that of the text, so settings must not
    // rely on the order in which they are written.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
      const QString strKeyPath = Member(strSettingsPath, it.key());
      QString strError;
      if (!it.value().isString())
        return Fail(strKeyPath, CliString(IDS_CLI_JSON_NOT_TEXT));
      if (!FitsAField(strKeyPath, it.value().toString()))
        return false;
      // Which keys and values are valid is decided by the measurement, whose message is passed on
      // with the path of the setting.
      if (!pSettings->SetSetting(it.key(), it.value().toString(), strError))
        return Fail(strKeyPath, strError);
    }
  }
  if (!doc.GetMeasurements().Add(pMeasurement.get()))
    return Fail(Member(strPath, QStringLiteral("name")), CliString(IDS_CLI_MEASUREMENT_EXISTS));
  // Given up only after Add has succeeded, for the same reason as with the outputs.
  pMeasurement.release();
  return true;
}
