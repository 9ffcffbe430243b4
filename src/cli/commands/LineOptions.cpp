#include "cli/commands/LineOptions.h"

#include "cli/CliStrings.h"
#include "cli/setup/SetupNames.h"
#include "core/line/IndicatorLine.h"

#include <optional>

namespace {

const QString OPT_PORT = QStringLiteral("port");
const QString OPT_BAUD = QStringLiteral("baud");
const QString OPT_PARITY = QStringLiteral("parity");
const QString OPT_REPLY_TIMEOUT = QStringLiteral("reply-timeout");
const QString OPT_EOL_DELAY = QStringLiteral("eol-delay");

// The Serial line page accepts both delays from 0 to 4000 ms.
constexpr quint32 LINE_OPTION_MAX_DELAY_MS = 4000;

// The value of a set option as a number from nMin to nMax; nullopt (and the message) when it is
// not one. An option that is not set gives nFallback.
std::optional<quint32> ReadNumber(const QCommandLineParser& parser, const QString& strName, quint32 nMin,
                                  quint32 nMax, quint32 nFallback, QString& strError)
{
  if (!parser.isSet(strName))
    return nFallback;
  const QString strValue = parser.value(strName);
  bool bOk = false;
  const qulonglong nValue = strValue.toULongLong(&bOk, 10);
  if (!bOk || nValue < nMin || nValue > nMax) {
    strError = CliString(IDS_CLI_BAD_VALUE).arg(strName, strValue);
    return std::nullopt;
  }
  return static_cast<quint32>(nValue);
}

} // namespace

void CLineOptions::AddTo(QCommandLineParser& parser)
{
  parser.addOption({OPT_PORT, CliString(IDS_CLI_OPT_PORT), QStringLiteral("DEV")});
  parser.addOption({OPT_BAUD, CliString(IDS_CLI_OPT_BAUD), QStringLiteral("N")});
  parser.addOption({OPT_PARITY, CliString(IDS_CLI_OPT_PARITY), QStringLiteral("P")});
  parser.addOption({OPT_REPLY_TIMEOUT, CliString(IDS_CLI_OPT_REPLY_TIMEOUT), QStringLiteral("MS")});
  parser.addOption({OPT_EOL_DELAY, CliString(IDS_CLI_OPT_EOL_DELAY), QStringLiteral("MS")});
}

bool CLineOptions::HasPort(const QCommandLineParser& parser)
{
  return parser.isSet(OPT_PORT) && !parser.value(OPT_PORT).isEmpty();
}

bool CLineOptions::ApplyTo(const QCommandLineParser& parser, CIndicatorLine& line, QString& strError)
{
  const auto nBaud = ReadNumber(parser, OPT_BAUD, 1, 0xFFFFFFFFu, line.GetBaudRate(), strError);
  if (!nBaud)
    return false;
  // The Serial line page offers these speeds only; a stored set-up never gets another from here.
  if (parser.isSet(OPT_BAUD) && !CSetupNames::LineSpeeds().contains(*nBaud)) {
    strError = CliString(IDS_CLI_BAD_CHOICE)
                   .arg(OPT_BAUD)
                   .arg(*nBaud)
                   .arg(CSetupNames::Join(CSetupNames::LineSpeeds()));
    return false;
  }
  const auto nReplyTimeout =
      ReadNumber(parser, OPT_REPLY_TIMEOUT, 0, LINE_OPTION_MAX_DELAY_MS, line.GetReplyTimeout(), strError);
  if (!nReplyTimeout)
    return false;
  const auto nEolDelay =
      ReadNumber(parser, OPT_EOL_DELAY, 0, LINE_OPTION_MAX_DELAY_MS, line.GetEolDelay(), strError);
  if (!nEolDelay)
    return false;
  quint8 nParity = line.GetParity();
  if (parser.isSet(OPT_PARITY)) {
    static const QStringList parities = {QStringLiteral("none"), QStringLiteral("odd"),
                                         QStringLiteral("even")};
    const QString strParity = parser.value(OPT_PARITY);
    const qsizetype nIndex = parities.indexOf(strParity.toLower());
    if (nIndex < 0) {
      strError = CliString(IDS_CLI_BAD_PARITY).arg(strParity);
      return false;
    }
    nParity = static_cast<quint8>(nIndex);
  }

  if (parser.isSet(OPT_PORT) && parser.value(OPT_PORT).isEmpty()) {
    strError = CliString(IDS_CLI_BAD_VALUE).arg(OPT_PORT, QString());
    return false;
  }

  // The line is off-line here, so none of the setters reopens anything.
  if (parser.isSet(OPT_PORT))
    line.SetPortName(parser.value(OPT_PORT));
  line.SetBaudRate(*nBaud);
  line.SetParity(nParity);
  line.SetReplyTimeout(*nReplyTimeout);
  line.SetEolDelay(*nEolDelay);
  return true;
}
