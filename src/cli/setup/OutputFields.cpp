/*
 * Describes the stored fields of each output kind as static tables, so that reading, writing and
 * option handling can share one description. Of picks the table by type number; each row carries
 * limits, option data and a pair of accessors that move the value between a QJsonValue and the
 * output. The accessors cast the COutput to a concrete class without a check, so a row may only be
 * used with an output of the kind its table was fetched for. The setters check no range either;
 * the caller compares the value with nMin and nMax first.
 */
#include "cli/setup/OutputFields.h"

#include "cli/CliStrings.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"

#include <QJsonArray>
#include <limits>
#include <type_traits>

namespace {

// Kept as qint64 because the upper limit of an unsigned 32-bit number, 4294967295, does not fit a
// signed 32-bit one.
constexpr qint64 FIELD_MAX_U32 = std::numeric_limits<quint32>::max();
constexpr qint64 FIELD_MIN_I32 = std::numeric_limits<qint32>::min();
constexpr qint64 FIELD_MAX_I32 = std::numeric_limits<qint32>::max();

// Splits a pointer to member into the class that declares the member and the member's type, so
// that a table row names the member once and the accessors derive both casts from it.
template <typename TMember> struct CMemberOf;
template <typename TClass, typename TValue> struct CMemberOf<TValue TClass::*>
{
  using Class = TClass;
  using Value = TValue;
};

// Accessors of a plain member of one output kind: texts as texts, numbers as numbers.
template <auto pMember> QJsonValue GetMember(const COutput& output)
{
  using CMember = CMemberOf<decltype(pMember)>;
  // The static_cast trusts that output is of the class the row belongs to; an output of another
  // kind would be undefined behaviour.
  const auto& value = static_cast<const typename CMember::Class&>(output).*pMember;
  if constexpr (std::is_same_v<typename CMember::Value, QString>)
    return value;
  else
    return static_cast<qint64>(value);
}

// A value of the wrong JSON type does not fail here: toString then gives an empty text and
// toInteger gives 0. A number is narrowed to the member's type, so one beyond its range would be
// changed silently.
template <auto pMember> void SetMember(COutput& output, const QJsonValue& value)
{
  using CMember = CMemberOf<decltype(pMember)>;
  auto& member = static_cast<typename CMember::Class&>(output).*pMember;
  if constexpr (std::is_same_v<typename CMember::Value, QString>)
    member = value.toString();
  else
    member = static_cast<typename CMember::Value>(value.toInteger());
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A row leaves out what stays at the defaults of COutputField, such as nMin at 0.
const QList<COutputField>& FileFields()
{
  static const QList<COutputField> fields = {
      {.strKey = QStringLiteral("file"),
       .nKind = OUTPUT_FIELD_PATH,
       .strOption = QStringLiteral("file"),
       .strValueName = QStringLiteral("PATH"),
       .nHelp = IDS_CLI_OPT_OUTPUT_FILE,
       .pGet = GetMember<&CFileOutput::m_strFileName>,
       .pSet = SetMember<&CFileOutput::m_strFileName>},
  };
  return fields;
}

// The limits are those of a stored number, while choices is narrower and meant for the option: a
// text may hold 5 data bits, the option takes 7 or 8. Parity and stop bits go by vocabulary names,
// with numbers up to 255 allowed in a text.
const QList<COutputField>& SerialFields()
{
  static const QList<COutputField> fields = {
      {.strKey = QStringLiteral("port"),
       .nKind = OUTPUT_FIELD_PATH,
       .strOption = QStringLiteral("serial"),
       .strValueName = QStringLiteral("PORT"),
       .nHelp = IDS_CLI_OPT_OUTPUT_SERIAL,
       .pGet = GetMember<&CSerialOutput::m_strPort>,
       .pSet = SetMember<&CSerialOutput::m_strPort>},
      {.strKey = QStringLiteral("baud"),
       .nKind = OUTPUT_FIELD_NUMBER,
       .nMax = FIELD_MAX_U32,
       .strOption = QStringLiteral("baud"),
       .strValueName = QStringLiteral("N"),
       .nHelp = IDS_CLI_OPT_OUTPUT_BAUD,
       .choices = CSetupNames::OutputSpeeds(),
       .pGet = GetMember<&CSerialOutput::m_nBaudRate>,
       .pSet = SetMember<&CSerialOutput::m_nBaudRate>},
      {.strKey = QStringLiteral("parity"),
       .nKind = OUTPUT_FIELD_CODE,
       .nMax = 255,
       .nVocabulary = SETUP_PARITY,
       .strOption = QStringLiteral("parity"),
       .strValueName = QStringLiteral("P"),
       .nHelp = IDS_CLI_OPT_OUTPUT_PARITY,
       .pGet = GetMember<&CSerialOutput::m_nParity>,
       .pSet = SetMember<&CSerialOutput::m_nParity>},
      {.strKey = QStringLiteral("dataBits"),
       .nKind = OUTPUT_FIELD_NUMBER,
       .nMax = 255,
       .strOption = QStringLiteral("data-bits"),
       .strValueName = QStringLiteral("N"),
       .nHelp = IDS_CLI_OPT_OUTPUT_DATA_BITS,
       .choices = {7, 8},
       .pGet = GetMember<&CSerialOutput::m_nDataBits>,
       .pSet = SetMember<&CSerialOutput::m_nDataBits>},
      {.strKey = QStringLiteral("stopBits"),
       .nKind = OUTPUT_FIELD_CODE,
       .nMax = 255,
       .nVocabulary = SETUP_STOP_BITS,
       .strOption = QStringLiteral("stop-bits"),
       .strValueName = QStringLiteral("N"),
       .nHelp = IDS_CLI_OPT_OUTPUT_STOP_BITS,
       .pGet = GetMember<&CSerialOutput::m_nStopBits>,
       .pSet = SetMember<&CSerialOutput::m_nStopBits>},
  };
  return fields;
}

// The row names no kind and so is OUTPUT_FIELD_TEXT, which unlike a path may be empty.
const QList<COutputField>& PrinterFields()
{
  static const QList<COutputField> fields = {
      {.strKey = QStringLiteral("printer"),
       .strOption = QStringLiteral("printer"),
       .strValueName = QStringLiteral("NAME"),
       .nHelp = IDS_CLI_OPT_OUTPUT_PRINTER,
       .pGet = GetMember<&CPrinterOutput::m_strPrinterName>,
       .pSet = SetMember<&CPrinterOutput::m_strPrinterName>},
  };
  return fields;
}

// The title and the position need accessors of their own, one to call a setter and one to join two
// members; the switch uses the plain ones.
const QList<COutputField>& DisplayFields()
{
  static const QList<COutputField> fields = {
      {.strKey = QStringLiteral("title"),
       .strOption = QStringLiteral("display"),
       .strValueName = QStringLiteral("TITLE"),
       .nHelp = IDS_CLI_OPT_OUTPUT_DISPLAY,
       .pGet = GetMember<&CDisplayOutput::m_strTitle>,
       // Through the setter, so that a window shown for the output takes the new caption.
       .pSet =
           [](COutput& output, const QJsonValue& value) {
             static_cast<CDisplayOutput&>(output).SetTitle(value.toString());
           }},
      {.strKey = QStringLiteral("autoClear"),
       .nKind = OUTPUT_FIELD_SWITCH,
       .nMin = FIELD_MIN_I32,
       .nMax = FIELD_MAX_I32,
       .strOption = QStringLiteral("auto-clear"),
       .nHelp = IDS_CLI_OPT_AUTO_CLEAR,
       .nNoHelp = IDS_CLI_OPT_NO_AUTO_CLEAR,
       .pGet = GetMember<&CDisplayOutput::m_bAutoClear>,
       .pSet = SetMember<&CDisplayOutput::m_bAutoClear>},
      {.strKey = QStringLiteral("position"),
       .nKind = OUTPUT_FIELD_POINT,
       .nMin = FIELD_MIN_I32,
       .nMax = FIELD_MAX_I32,
       .pGet =
           [](const COutput& output) {
             const auto& display = static_cast<const CDisplayOutput&>(output);
             return QJsonValue(QJsonArray{display.m_nX, display.m_nY});
           },
       .pSet =
           [](COutput& output, const QJsonValue& value) {
             auto& display = static_cast<CDisplayOutput&>(output);
             // QJsonArray::at gives an undefined value beyond the end, which toInteger turns into
             // 0; the reader lets only arrays of two numbers come this far.
             display.m_nX = static_cast<qint32>(value.toArray().at(0).toInteger());
             display.m_nY = static_cast<qint32>(value.toArray().at(1).toInteger());
           }},
  };
  return fields;
}

} // namespace

const QList<COutputField>& COutputFields::Of(int nType)
{
  // An empty list to refer to for unknown types, so that callers can loop over the result without
  // a special case.
  static const QList<COutputField> none;
  switch (nType) {
  case OUTPUT_TYPE_FILE:
    return FileFields();
  case OUTPUT_TYPE_SERIAL:
    return SerialFields();
  case OUTPUT_TYPE_PRINTER:
    return PrinterFields();
  case OUTPUT_TYPE_DISPLAY:
    return DisplayFields();
  default:
    return none;
  }
}
