// rv3100-sim: simulated RV-3100 indicators on a pseudo-terminal or a serial device, until
// SIGINT or SIGTERM.

#include "sim/SimBus.h"
#include "sim/SimTcpRelay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// Control bytes written as <SOH>, <STX>, <CR>, <LF> or <xx>, so a request fits on one line.
QByteArray Printable(const QByteArray& bytes)
{
  // The index is the byte value, so the order matters: 0x02 gives <STX> and 0x0D, the last entry,
  // gives <CR>.
  static const char* const SIM_NAMES[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK",
                                          "BEL", "BS",  "HT",  "LF",  "VT",  "FF",  "CR"};
  QByteArray text;
  for (char c : bytes) {
    // Plain char may be signed; without the cast a byte such as 0x80 would be negative and make a
    // wrong index and a wrong hex text.
    const auto nByte = static_cast<unsigned char>(c);
    if (nByte < std::size(SIM_NAMES))
      text += '<' + QByteArray(SIM_NAMES[nByte]) + '>';
    else if (nByte < 0x20 || nByte >= 0x7F)
      text += '<' + QByteArray::number(nByte, 16).rightJustified(2, '0') + '>';
    else
      text += c;
  }
  return text;
}

// Appends to the list without clearing it, so the final test for an empty result relies on the
// caller passing an empty vector. Empty items are skipped, so "1,,5" gives 1 and 5, while "1,x" or
// "0" fails. After a failure the vector may hold the items read so far.
bool ParseAddresses(const QString& strList, std::vector<int>& addresses)
{
  for (const QString& strItem : strList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool bOk = false;
    const int nAddress = strItem.trimmed().toInt(&bOk);
    if (!bOk || nAddress < 1 || nAddress > 99)
      return false;
    addresses.push_back(nAddress);
  }
  return !addresses.empty();
}

// COM1 to COM256 name /dev/ttyS0 to /dev/ttyS255, as in wevo-cli; any other name is a device path.
QString DevicePath(const QString& strName)
{
  // Allows one to three digits without a leading zero, in upper or lower case, so "com3" matches
  // and "COM0" or "COM01" does not.
  static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = comName.match(strName);
  // 0 means no match; it falls outside the range tested next, so the name is then returned as a
  // path.
  const int nNumber = match.hasMatch() ? match.captured(1).toInt() : 0;
  // COM3 becomes /dev/ttyS2. COM300 matches the pattern but exceeds 256 and is passed on
  // unchanged.
  return nNumber >= 1 && nNumber <= 256 ? QStringLiteral("/dev/ttyS%1").arg(nNumber - 1) : strName;
}

// A percentage 0..100 as a probability; nullopt for anything else.
std::optional<double> ParsePercent(const QString& strValue)
{
  bool bOk = false;
  const double dPercent = strValue.toDouble(&bOk);
  if (!bOk || dPercent < 0.0 || dPercent > 100.0)
    return std::nullopt;
  // An input of 25 gives 0.25.
  return dPercent / 100.0;
}

// "SECONDS/EVERY": silent for SECONDS out of every EVERY seconds, 0 < SECONDS < EVERY.
bool ParseSilence(const QString& strValue, CSimFaults& faults)
{
  const QStringList parts = strValue.split(QLatin1Char('/'));
  if (parts.size() != 2)
    return false;
  bool bSilentOk = false;
  bool bEveryOk = false;
  const double dSilent = parts.at(0).toDouble(&bSilentOk);
  const double dEvery = parts.at(1).toDouble(&bEveryOk);
  // The upper limit of 86400 seconds becomes 86,400,000 ms, which still fits in an int.
  if (!bSilentOk || !bEveryOk || dSilent <= 0.0 || dEvery <= dSilent || dEvery > 86400.0)
    return false;
  // "2/10" is stored as 2000 and 10000, and "0.5/3" as 500 and 3000. The faults are written only
  // after all checks have passed.
  faults.m_nSilentMs = static_cast<int>(dSilent * 1000.0);
  faults.m_nSilentEveryMs = static_cast<int>(dEvery * 1000.0);
  return true;
}

// Exit codes as wevo-cli has them: 0 success, 1 the work failed, 2 the command line was wrong.
constexpr int SIM_EXIT_FAILED = 1;
constexpr int SIM_EXIT_USAGE = 2;

// Returns the exit code it was given so that main can report and leave in one statement. The hint
// about --help follows only for usage errors, as it would not help when a device cannot be opened.
int Fail(const QString& strMessage, int nExit = SIM_EXIT_USAGE)
{
  std::fprintf(stderr, "rv3100-sim: %s\n", qPrintable(strMessage));
  if (nExit == SIM_EXIT_USAGE)
    std::fprintf(stderr, "Try 'rv3100-sim --help' for more information.\n");
  return nExit;
}

} // namespace

// Works in a fixed order: read the options, check them all, block the stop signals, set up the
// bus, open the line, start the relay and wait. Nothing is opened until the whole command line has
// been accepted, so a usage error leaves no link or pseudo-terminal behind.
int main(int argc, char* argv[])
{
  // Needed for arguments() and the parser; its event loop is never run, because the main thread
  // spends its time in sigwait.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("rv3100-sim"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Simulated RV-3100 weighing indicators on one serial line."));
  const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                      QStringLiteral("Shows this help."));
  const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("Shows the version."));
  const QCommandLineOption quietOption(QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
                                       QStringLiteral("Print nothing on stdout (use with --link)."));
  const QCommandLineOption ptyOption(QStringLiteral("pty"),
                                     QStringLiteral("Create a pseudo-terminal (default)."));
  const QCommandLineOption linkOption(QStringLiteral("link"),
                                      QStringLiteral("Keep a symbolic link to the pty's slave at <path>."),
                                      QStringLiteral("path"));
  const QCommandLineOption deviceOption(
      QStringLiteral("device"),
      QStringLiteral("Use the serial device <path>: a device path, or COMn for /dev/ttyS<n-1>."),
      QStringLiteral("path"));
  // The default is given to the parser as text, so a missing --scales goes through the same checks
  // as a given one and yields the single address 1. The speed, parity and turnaround defaults work
  // in the same way.
  const QCommandLineOption scalesOption(QStringLiteral("scales"),
                                        QStringLiteral("Bus addresses of the indicators, e.g. 1,5,12."),
                                        QStringLiteral("list"), QStringLiteral("1"));
  const QCommandLineOption paceOption(QStringLiteral("pace"),
                                      QStringLiteral("Send replies at the line speed."));
  const QCommandLineOption baudOption(QStringLiteral("baud"), QStringLiteral("Line speed (default 9600)."),
                                      QStringLiteral("N"), QStringLiteral("9600"));
  const QCommandLineOption parityOption(QStringLiteral("parity"),
                                        QStringLiteral("none, odd or even (default none)."),
                                        QStringLiteral("parity"), QStringLiteral("none"));
  const QCommandLineOption turnaroundOption(QStringLiteral("turnaround"),
                                            QStringLiteral("Pause before each reply in ms (default 2)."),
                                            QStringLiteral("MS"), QStringLiteral("2"));
  const QCommandLineOption tcpOption(
      QStringLiteral("tcp"),
      QStringLiteral("Also offer the line as raw TCP on 127.0.0.1:<port> (0: a free one) and print its URL, "
                     "socket://127.0.0.1:<port>, the form wevo-cli takes."),
      QStringLiteral("port"));
  const QCommandLineOption scenarioOption(
      QStringLiteral("scenario"), QStringLiteral("Run an endless weighing cycle on every indicator."));
  const QCommandLineOption lateOption(
      QStringLiteral("late"), QStringLiteral("Answer after MS milliseconds instead of the turnaround."),
      QStringLiteral("MS"));
  const QCommandLineOption dropOption(
      QStringLiteral("drop"), QStringLiteral("Leave out PERCENT of the replies."), QStringLiteral("PERCENT"));
  const QCommandLineOption garbleOption(QStringLiteral("garble"),
                                        QStringLiteral("Change one byte in PERCENT of the replies."),
                                        QStringLiteral("PERCENT"));
  const QCommandLineOption cutOption(QStringLiteral("cut"),
                                     QStringLiteral("Send only a front part of PERCENT of the replies."),
                                     QStringLiteral("PERCENT"));
  const QCommandLineOption silentOption(QStringLiteral("silent"),
                                        QStringLiteral("Stay silent for SECONDS out of every EVERY seconds."),
                                        QStringLiteral("SECONDS/EVERY"));
  const QCommandLineOption faultScalesOption(
      QStringLiteral("fault-scales"),
      QStringLiteral("The indicators the faults above apply to, e.g. 2,5 (default: all)."),
      QStringLiteral("list"));
  const QCommandLineOption verboseOption(QStringList{QStringLiteral("v"), QStringLiteral("verbose")},
                                         QStringLiteral("Print every request and its reply."));
  parser.addOptions({helpOption,   versionOption,  ptyOption,         linkOption,    deviceOption,
                     scalesOption, paceOption,     baudOption,        parityOption,  turnaroundOption,
                     tcpOption,    scenarioOption, lateOption,        dropOption,    garbleOption,
                     cutOption,    silentOption,   faultScalesOption, verboseOption, quietOption});
  // parse() only reports errors, whereas process() would print them and end the program with an
  // exit code of its own. An unknown option fails here even when --help is also given.
  if (!parser.parse(QCoreApplication::arguments()))
    return Fail(parser.errorText());
  // Help and version come before the checks below, so they work beside values that would be
  // refused.
  if (parser.isSet(helpOption)) {
    // The parser's usage line names the program by the path it was started by.
    QString strHelp = parser.helpText();
    // Started as ./bin/rv3100-sim, the text begins "Usage: ./bin/rv3100-sim"; the path starts at
    // position 7, just after "Usage: ", and is replaced by the plain name. If the text begins in
    // another way, it is left as it is.
    const QString strStarted = QCoreApplication::arguments().value(0);
    if (strHelp.startsWith(QStringLiteral("Usage: ") + strStarted))
      strHelp.replace(7, strStarted.size(), QStringLiteral("rv3100-sim"));
    std::printf("%s", qPrintable(strHelp + QStringLiteral("\nExit codes: 0 stopped by SIGINT or "
                                                          "SIGTERM, 1 the line could not be "
                                                          "opened, 2 usage error.\n")));
    return 0;
  }
  if (parser.isSet(versionOption)) {
    std::printf("rv3100-sim %s\nLicensed under the Apache License, Version 2.0.\n", SIM_VERSION_STRING);
    return 0;
  }
  if (!parser.positionalArguments().isEmpty())
    return Fail(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
  if (parser.isSet(quietOption) && parser.isSet(verboseOption))
    return Fail(QStringLiteral("--quiet and --verbose exclude each other"));

  std::vector<int> addresses;
  if (!ParseAddresses(parser.value(scalesOption), addresses))
    return Fail(QStringLiteral("--scales needs addresses 1 to 99, separated by commas"));
  bool bOk = false;
  // Any positive number passes here; which speeds a serial device can take is decided where the
  // device is opened.
  const int nBaud = parser.value(baudOption).toInt(&bOk);
  if (!bOk || nBaud <= 0)
    return Fail(QStringLiteral("--baud needs a positive number"));
  const QString strParity = parser.value(parityOption);
  // Text that is neither odd nor even becomes 'N' for now, and the next check tells a real "none"
  // from a wrong word: "mark" gives 'N' but is not "none", so it is refused.
  const char cParity = strParity == QLatin1String("odd")    ? 'O'
                       : strParity == QLatin1String("even") ? 'E'
                                                            : 'N';
  if (cParity == 'N' && strParity != QLatin1String("none"))
    return Fail(QStringLiteral("--parity is none, odd or even"));
  const int nTurnaround = parser.value(turnaroundOption).toInt(&bOk);
  if (!bOk || nTurnaround < 0)
    return Fail(QStringLiteral("--turnaround needs a number of milliseconds"));
  // --link counts as asking for a pseudo-terminal, since the link points to its slave and a device
  // has none.
  if (parser.isSet(deviceOption) && (parser.isSet(ptyOption) || parser.isSet(linkOption)))
    return Fail(QStringLiteral("--device and --pty exclude each other"));
  // Without --tcp the value is empty and bOk is false, which is why both tests below look at isSet
  // first. With the upper limit of 65535 the later cast to quint16 loses nothing, and 0 is allowed
  // and means a free port.
  const uint nTcpPort = parser.value(tcpOption).toUInt(&bOk);
  if (parser.isSet(tcpOption) && (!bOk || nTcpPort > 65535))
    return Fail(QStringLiteral("--tcp needs a port number 0 to 65535"));
  // The relay reaches the line by opening the slave of the pseudo-terminal, which does not exist
  // for a device.
  if (parser.isSet(tcpOption) && parser.isSet(deviceOption))
    return Fail(QStringLiteral("--tcp works with the pty only"));

  CSimFaults faults;
  if (parser.isSet(lateOption)) {
    // The value is stored before it is checked; that does no harm, because a bad one ends the
    // program before the faults reach the bus.
    faults.m_nLateMs = parser.value(lateOption).toInt(&bOk);
    if (!bOk || faults.m_nLateMs <= 0 || faults.m_nLateMs > 60000)
      return Fail(QStringLiteral("--late needs a number of milliseconds, 1 to 60000"));
  }
  // Ties each option to the field it fills. The members are references, so the loop below writes
  // straight into faults, even through a const element.
  const struct
  {
    const QCommandLineOption& option;
    double& dProbability;
  } percents[] = {{dropOption, faults.m_dDropProbability},
                  {garbleOption, faults.m_dGarbleProbability},
                  {cutOption, faults.m_dCutProbability}};
  for (const auto& percent : percents) {
    // An option not given keeps the default that CSimFaults sets for its field.
    if (!parser.isSet(percent.option))
      continue;
    const std::optional<double> dProbability = ParsePercent(parser.value(percent.option));
    if (!dProbability)
      return Fail(QStringLiteral("--%1 needs a percentage 0 to 100").arg(percent.option.names().first()));
    percent.dProbability = *dProbability;
  }
  if (parser.isSet(silentOption) && !ParseSilence(parser.value(silentOption), faults))
    return Fail(QStringLiteral("--silent needs SECONDS/EVERY, with 0 < SECONDS < EVERY"));
  // Without --fault-scales the faults apply to all indicators on the bus.
  std::vector<int> faultAddresses = addresses;
  if (parser.isSet(faultScalesOption)) {
    // ParseAddresses appends, so the copied default must go first; otherwise every indicator would
    // stay in the list.
    faultAddresses.clear();
    if (!ParseAddresses(parser.value(faultScalesOption), faultAddresses))
      return Fail(QStringLiteral("--fault-scales needs addresses 1 to 99, separated by commas"));
    // Each faulty indicator has to be on the bus: with --scales 1,5 the list "5" is accepted and
    // "2,5" is refused, naming 2.
    for (int nAddress : faultAddresses) {
      if (std::find(addresses.cbegin(), addresses.cend(), nAddress) == addresses.cend())
        return Fail(QStringLiteral("--fault-scales names %1, which is not in --scales").arg(nAddress));
    }
  }

  // The stopSignals are taken by sigwait below; blocked before the bus thread starts, which inherits it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A blocked signal stays pending, so a Ctrl+C during the setup below is not lost: sigwait takes
  // it at once. The relay's thread inherits this mask too. A thread with these signals unblocked
  // could receive one, and its default action would end the process without the orderly close at
  // the end.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  CSimBus bus;
  // The bus gets its settings, indicators, scenarios, faults and observer before the line is
  // opened, so a client finds the whole set-up from its first request on.
  bus.SetTurnaround(nTurnaround);
  // Speed and parity go to the bus for a pseudo-terminal as well, although only OpenDevice takes
  // them for opening.
  bus.SetLineSpeed(nBaud, cParity);
  bus.SetPacing(parser.isSet(paceOption));
  for (int nAddress : addresses) {
    bus.AddIndicator(nAddress);
    if (parser.isSet(scenarioOption))
      bus.SetScenario(nAddress, true);
  }
  for (int nAddress : faultAddresses)
    bus.SetFaults(nAddress, faults);
  if (parser.isSet(verboseOption)) {
    // Arrival times are printed relative to this moment. It must come from the steady clock, as
    // m_tArrival does, or the two could not be subtracted. The lambda keeps its own copy, so it
    // does not depend on this block's variable.
    const auto tStart = std::chrono::steady_clock::now();
    bus.SetRequestObserver([tStart](const CSimRequest& request) {
      const auto nMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(request.m_tArrival - tStart).count();
      // An indicator that answers with nothing leaves the space after the arrow blank, while one
      // that does not answer shows "(no answer)". The temporary arrays from Printable live until
      // the end of this statement, long enough for printf.
      std::printf("%10lld ms  %s  ->  %s\n", static_cast<long long>(nMs),
                  Printable(request.m_raw).constData(),
                  request.m_bAnswered ? Printable(request.m_reply).constData() : "(no answer)");
      // Stdout is buffered in blocks when it goes to a pipe or file; without the flush the lines
      // would show up late and in bursts.
      std::fflush(stdout);
    });
  }
  // Without --link the value is an empty path, with which the port makes no link.
  const bool bOpen = parser.isSet(deviceOption)
                         ? bus.OpenDevice(DevicePath(parser.value(deviceOption)), nBaud, cParity)
                         : bus.OpenPty(parser.value(linkOption));
  if (!bOpen)
    return Fail(parser.isSet(deviceOption) ? QStringLiteral("cannot open %1").arg(parser.value(deviceOption))
                                           : QStringLiteral("cannot create a pseudo-terminal"),
                SIM_EXIT_FAILED);
  // Declared after the bus, so it is destroyed first: when Listen fails and main returns early,
  // the relay is gone before the bus it leads to.
  CSimTcpRelay relay;
  const bool bQuiet = parser.isSet(quietOption);
  if (parser.isSet(tcpOption)) {
    // The relay opens this path anew for each client, so the pseudo-terminal must already exist
    // here.
    if (!relay.Listen(static_cast<quint16>(nTcpPort), bus.SlavePath()))
      return Fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(nTcpPort), SIM_EXIT_FAILED);
    if (!bQuiet)
      std::printf("socket://127.0.0.1:%u\n", relay.Port());
  } else if (!bQuiet) {
    // With --tcp the URL is printed in place of this path, so a script reads one line in either
    // case.
    std::printf("%s\n", qPrintable(bus.SlavePath()));
  }
  // Sends the path or URL out before the wait below, or a script reading it through a pipe would
  // wait for as long as the program runs.
  std::fflush(stdout);

  int nSignal = 0;
  // Blocks the main thread until one of the two signals comes. Which one it was makes no
  // difference: both lead to exit code 0.
  sigwait(&stopSignals, &nSignal);
  // The relay goes first, as its thread may hold the slave open and still be passing bytes to the
  // bus.
  relay.Close();
  bus.Close();
  return 0;
}
