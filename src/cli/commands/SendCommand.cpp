/*
 * Opens a port, sends a single command and prints what went out and what came back. The line works
 * through a queue and reports by events, so Execute queues the command and sits in a local event
 * loop until the receiver has caught the completion and ended the loop. The port is then closed,
 * and the exchange is printed even when no answer came.
 */
#include "cli/commands/SendCommand.h"

#include "cli/CliStrings.h"
#include "cli/Console.h"
#include "cli/commands/LineOptions.h"
#include "cli/commands/TimingOption.h"
#include "core/line/IndicatorLine.h"
#include "core/line/LineCompletionEvent.h"
#include "core/line/TerminalText.h"

#include <QEventLoop>

namespace {

constexpr int SEND_MAX_ADDRESS = 99;

// Takes the command's completion off the event loop, as the document's receiver would.
class CCompletionReceiver : public QObject
{
public:
  explicit CCompletionReceiver(QEventLoop& loop) : m_loop(loop) {}

  // Null until the command comes back; event() fills it before it ends the loop.
  std::unique_ptr<CLineRequest> m_pRequest;

protected:
  bool event(QEvent* pEvent) override
  {
    if (pEvent->type() != CLineCompletionEvent::EventType())
      return QObject::event(pEvent);
    // TakeRequest hands over ownership, so a request of another type is freed at the end of this
    // call and the wait goes on.
    auto pRequest = static_cast<CLineCompletionEvent*>(pEvent)->TakeRequest();
    if (pRequest && pRequest->m_nType == LINE_REQ_COMMAND) {
      m_pRequest = std::move(pRequest);
      m_loop.quit();
    }
    return true;
  }

private:
  QEventLoop& m_loop;
};

} // namespace

QString CSendCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_SEND);
}

void CSendCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("COMMAND"), CliString(IDS_CLI_ARG_COMMAND));
  CLineOptions::AddTo(parser);
  parser.addOption(TraceOption());
  parser.addOption(CTimingOption::Option());
  parser.addOption({QStringLiteral("address"), CliString(IDS_CLI_OPT_ADDRESS), QStringLiteral("N")});
  parser.addOption({QStringLiteral("raw"), CliString(IDS_CLI_OPT_RAW)});
}

int CSendCommand::Execute(const QCommandLineParser& parser)
{
  QStringList commands;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, commands, nExit))
    return nExit;
  if (!CLineOptions::HasPort(parser))
    return UsageError(CliString(IDS_CLI_PORT_REQUIRED));
  // -1 means that no address was given; 0 is a value the option accepts, so it cannot serve for
  // that.
  int nAddress = -1;
  if (parser.isSet(QStringLiteral("address"))) {
    bool bOk = false;
    const QString strAddress = parser.value(QStringLiteral("address"));
    nAddress = strAddress.toInt(&bOk, 10);
    if (!bOk || nAddress < 0 || nAddress > SEND_MAX_ADDRESS)
      return UsageError(CliString(IDS_CLI_BAD_VALUE).arg(QStringLiteral("address"), strAddress));
  }
  ApplyTrace(parser);
  CIndicatorLine line;
  QString strError;
  LineTiming eTiming = LINE_TIMING_DESCRIBED;
  if (!CLineOptions::ApplyTo(parser, line, strError) || !CTimingOption::Read(parser, eTiming, strError))
    return UsageError(strError);
  line.SetTiming(eTiming);

  if (!line.OpenPort())
    return PortFailure(line.GetPortErrorText());
  QEventLoop loop;
  CCompletionReceiver receiver(loop);
  // Set before the command is queued, so the completion has a receiver from the start.
  line.SetNotifyWnd(&receiver);
  line.QueueCommand(nAddress, commands.first(), parser.isSet(QStringLiteral("raw")));
  // The worker hands every command back, answered or not, after the line's own waits.
  loop.exec();
  line.ClosePort();
  // The receiver is declared after the line and so destroyed first; the line must not keep a
  // pointer to it.
  line.SetNotifyWnd(nullptr);

  // The terminal ends its lines with CR LF; a shell's lines end with LF alone.
  const CLineRequest& request = *receiver.m_pRequest;
  QString strShown = TerminalText(request.m_strFrame + "\r\n") + TerminalText(request.m_strReply);
  strShown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (strShown.endsWith(QLatin1Char('\n')))
    strShown.chop(1);
  CConsole::OutLine(strShown);
  // A reply of nothing but white space counts as no answer.
  if (request.m_strReply.trimmed().isEmpty())
    return Failure(nAddress < 0 ? CliString(IDS_CLI_NO_ANSWER)
                                : CliString(IDS_CLI_NO_ANSWER_FROM).arg(nAddress, 2, 10, QLatin1Char('0')));
  return CLI_EXIT_OK;
}
