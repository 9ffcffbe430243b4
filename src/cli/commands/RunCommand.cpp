/*
 * Runs a set-up without a window until a time limit, a signal or the session itself ends it.
 * Execute checks the options, starts watching for signals, then builds a chain in which the
 * session reports to the HTTP feed, if there is one, and the feed to the chosen observer. The
 * session closes before the service stops, and the exit code is settled last from the session's
 * count of losses.
 */
#include "cli/commands/RunCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/commands/TimingOption.h"
#include "cli/headless/HeadlessSession.h"
#include "cli/http/HttpLineFeed.h"
#include "cli/http/HttpOptions.h"
#include "cli/http/HttpService.h"
#include "cli/run/JsonEventObserver.h"
#include "cli/run/PlainRunObserver.h"
#include "core/doc/SignalWatcher.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

QString CRunCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_RUN);
}

int CRunCommand::Run(const QStringList& args)
{
  return CCliCommand::Run(CHttpOptions::PrepareArguments(args));
}

void CRunCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("FILE"), CliString(IDS_CLI_ARG_FILE_RUN));
  parser.addOption(DurationOption());
  parser.addOption(TraceOption());
  parser.addOption(CTimingOption::Option());
  parser.addOption({QStringLiteral("events"), CliString(IDS_CLI_OPT_EVENTS)});
  parser.addOption({QStringList{QStringLiteral("q"), QStringLiteral("quiet")}, CliString(IDS_CLI_OPT_QUIET)});
  parser.addOptions(CHttpOptions::Options());
}

QString CRunCommand::HelpAppendix(const QCommandLineParser&) const
{
  return CliString(IDS_CLI_RUN_HELP_END);
}

int CRunCommand::Execute(const QCommandLineParser& parser)
{
  QStringList files;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, files, nExit))
    return nExit;
  qint64 nMs = -1;
  if (!ReadDuration(parser, nMs, nExit))
    return nExit;
  LineTiming eTiming = LINE_TIMING_DESCRIBED;
  QString strError;
  if (!CTimingOption::Read(parser, eTiming, strError))
    return UsageError(strError);
  CHttpOptions http;
  if (!http.Read(parser, strError))
    return UsageError(strError);

  ApplyTrace(parser);
  // Watching before the set-up opens, so that a stop request never kills a half-open line.
  CSignalWatcher watcher;
  if (!watcher.IsValid())
    return Failure(CliString(IDS_CLI_SIGNALS));
  // Without events the run is told in plain lines on stderr, for a service's journal or a log.
  const bool bEvents = parser.isSet(QStringLiteral("events"));
  CJsonEventObserver events;
  // A journal stamps its entries itself, so the lines carry their own date and time only
  // elsewhere.
  CPlainRunObserver lines(true, CConsole::IsErrJournal() ? CPlainRunObserver::STAMP_NONE
                                                         : CPlainRunObserver::STAMP_DATE_TIME);
  const bool bQuiet = parser.isSet(QStringLiteral("quiet"));
  // --events wins over --quiet: with both, the JSON observer is still the one chosen.
  CRunObserver* pObserver = bEvents ? static_cast<CRunObserver*>(&events) : bQuiet ? nullptr : &lines;
  // The web view sees every event on its way to the run's own observer.
  CHttpLineFeed feed(pObserver);
  // Declared after the observers and the feed, so it is destroyed before anything it reports to.
  CHeadlessSession session(http.IsEnabled() ? &feed : pObserver);
  QElapsedTimer clock;
  clock.start();
  nExit = session.Open(files.first(), eTiming);
  if (nExit != CLI_EXIT_OK)
    return nExit;
  if (session.GetIndicatorCount() == 0)
    CConsole::ErrLine(CliString(IDS_CLI_LISTENING_ONLY).arg(files.first()));
  CHttpService service;
  if (http.IsEnabled()) {
    if (!service.Start(http, &feed, strError)) {
      // The session is already open here, so it is closed before the failure is reported.
      session.Close();
      return Failure(strError);
    }
    // Connected before Attach, so the feed never holds a document without being told to let go of
    // it when the session closes.
    QObject::connect(&session, &CHeadlessSession::Closing, &feed, &CHttpLineFeed::Detach);
    feed.Attach(session.GetDocument());
    CConsole::ErrLine(CliString(IDS_CLI_HTTP_SERVING).arg(service.GetUrl().toString()));
  }
  nExit = RunUntilStopped(session, watcher, nMs);
  service.Stop();
  // The counts come from the plain observer, which hears of the run only when it is the one chosen
  // above.
  if (!bEvents && !bQuiet)
    CConsole::ErrLine(CliString(IDS_CLI_RUN_SUMMARY)
                          .arg(static_cast<double>(clock.elapsed()) / 1000.0, 0, 'f', 1)
                          .arg(lines.GetRecordCount())
                          .arg(lines.GetCommErrorCount()));
  // A service manager or a script sees a loss in the exit code, not only in the journal.
  return nExit == CLI_EXIT_OK && session.GetLostCount() > 0 ? CLI_EXIT_LOST : nExit;
}

int CRunCommand::RunUntilStopped(CHeadlessSession& session, CSignalWatcher& watcher, qint64 nMs)
{
  QEventLoop loop;
  QObject::connect(&session, &CHeadlessSession::Closed, &loop, &QEventLoop::quit);
  // A signal and the deadline both only ask the session to close; the loop runs on until Closed
  // arrives.
  QObject::connect(&watcher, &CSignalWatcher::Stopped, &session, &CHeadlessSession::Close);
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &session, &CHeadlessSession::Close);
  if (nMs >= 0)
    deadline.start(static_cast<int>(nMs));
  // A session that is not open may have no Closed left to send, and exec() would then wait without
  // end.
  if (session.IsOpen())
    loop.exec();
  return CLI_EXIT_OK;
}
