/*
 * Defines the --timing option and turns it into a LineTiming. Option() supplies the definition to
 * register before parsing, and Read() fetches the result afterwards, using ReadLineTiming() when
 * the option was not given.
 */
#include "cli/commands/TimingOption.h"

#include "cli/CliStrings.h"

namespace {

const QString OPT_TIMING = QStringLiteral("timing");

} // namespace

QCommandLineOption CTimingOption::Option()
{
  return QCommandLineOption(OPT_TIMING, CliString(IDS_CLI_OPT_TIMING), QStringLiteral("T"));
}

bool CTimingOption::Read(const QCommandLineParser& parser, LineTiming& eTiming, QString& strError)
{
  if (!parser.isSet(OPT_TIMING)) {
    eTiming = ReadLineTiming();
    return true;
  }
  const QString strValue = parser.value(OPT_TIMING);
  const std::optional<LineTiming> chosen = ParseLineTiming(strValue);
  // An unknown name leaves eTiming untouched, and the message offers the two names as the choices.
  if (!chosen) {
    strError = CliString(IDS_CLI_BAD_CHOICE)
                   .arg(OPT_TIMING, strValue,
                        CliString(IDS_CLI_LIST_OR)
                            .arg(LineTimingName(LINE_TIMING_DESCRIBED), LineTimingName(LINE_TIMING_FAST)));
    return false;
  }
  eTiming = *chosen;
  return true;
}
