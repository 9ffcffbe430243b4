// Polls simulated indicators as fast as the queue allows, once in each timing of the line and once
// with a plain reference poller, and compares the time each took with two models: the least time
// the described waits allow (the reply timeout, the poll steps a read must make, the reply's bytes
// at the paced line speed), and the time the bytes themselves need on the wire.
//
// Two figures compare the fast timing with the reference poller in the same run: the detection of
// 99 present indicators (the reference's time over the line's) and, at the polled indicators,
// status updates per second (the line's over the reference's).
//
// With a network transport the line runs over the pty and then over loopback TCP to the same
// simulator (its own raw listener, or a private ser2net for RFC 2217), and the network figure is
// also given as a share of the pty's.
//
//   line_throughput [--seconds N] [--scales N] [--reply-timeout MS] [--eol-delay MS]
//                   [--timing described|fast|both] [--transport pty|tcp|rfc2217]

#include "bench/line_throughput/ReferencePoller.h"
#include "bench/line_throughput/ThroughputModel.h"
#include "core/CoreStrings.h"
#include "core/doc/Scale.h"
#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/line/LineCompletionEvent.h"
#include "core/line/RequestText.h"
#include "core/line/ScaleDetection.h"
#include "sim/SimBus.h"
#include "sim/SimTcpRelay.h"
#include "tests/support/Ser2netServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int BENCH_BAUD = 9600;
// The simulator's own turnaround, as a real indicator has one.
constexpr int BENCH_TURNAROUND_MS = 2;
const char* const BENCH_POLL_COMMANDS[] = {"Y", "?S", "?I"};

// What one run measured.
struct CRunFigures
{
  qint64 m_nRequests = 0;
  qint64 m_nFailed = 0;
  qint64 m_nStatusUpdates = 0; // status queries answered with a whole status
  qint64 m_nElapsedMs = 0;
  double m_dLeastMs = 0.0;
  double m_dWireMs = 0.0;
  // The same without the requests' bytes: a pty hands a request over at once, and only the
  // simulator's replies are paced.
  double m_dReplyWireMs = 0.0;

  void Add(const CThroughputModel& model, bool bRaw, qint64 nRequestBytes, qint64 nReplyBytes)
  {
    ++m_nRequests;
    m_dLeastMs += model.DescribedLeastMs(bRaw, nReplyBytes);
    m_dWireMs += model.WireMs(nRequestBytes, nReplyBytes);
    m_dReplyWireMs += model.WireMs(0, nReplyBytes);
  }
  void Merge(const CRunFigures& other)
  {
    m_nRequests += other.m_nRequests;
    m_nFailed += other.m_nFailed;
    m_nStatusUpdates += other.m_nStatusUpdates;
    m_nElapsedMs += other.m_nElapsedMs;
    m_dLeastMs += other.m_dLeastMs;
    m_dWireMs += other.m_dWireMs;
    m_dReplyWireMs += other.m_dReplyWireMs;
  }
  double PerSecond() const
  {
    return m_nElapsedMs > 0 ? 1000.0 * double(m_nRequests) / double(m_nElapsedMs) : 0.0;
  }
  double StatusPerSecond() const
  {
    return m_nElapsedMs > 0 ? 1000.0 * double(m_nStatusUpdates) / double(m_nElapsedMs) : 0.0;
  }
};

// Re-queues each finished poll at once, so the queue never runs dry, and adds up what each
// exchange could have taken.
class CThroughputReceiver : public QObject
{
public:
  CThroughputReceiver(CIndicatorLine& line, std::vector<CScale>& scales, const CThroughputModel& model)
      : m_line(line), m_scales(scales), m_model(model)
  {
  }

  void Start()
  {
    m_timer.start();
    for (size_t i = 0; i < m_scales.size(); ++i) {
      QueueOne(LINE_REQ_PRINTOUT, int(i) + 1);
      QueueOne(LINE_REQ_STATUS, int(i) + 1);
      QueueOne(LINE_REQ_LIMITS, int(i) + 1);
    }
  }
  void Stop() { m_bStopped = true; }

  CRunFigures m_figures;

protected:
  bool event(QEvent* pEvent) override
  {
    if (pEvent->type() != CLineCompletionEvent::EventType())
      return QObject::event(pEvent);
    const std::unique_ptr<CLineRequest> pRequest = static_cast<CLineCompletionEvent*>(pEvent)->TakeRequest();
    pRequest->ApplyToScale();
    if (m_bStopped)
      return true;
    const bool bFailed = pRequest->GetCommErrorUpdate() == 1;
    m_figures.m_nFailed += bFailed;
    m_figures.m_nStatusUpdates += pRequest->m_nType == LINE_REQ_STATUS && !bFailed;
    // A framed reply came as STX, text, CR and LF.
    const bool bRaw = pRequest->m_bRawReply != 0;
    const qint64 nReply = bRaw || pRequest->m_strReply.isEmpty() ? pRequest->m_strReply.size()
                                                                 : pRequest->m_strReply.size() + 3;
    m_figures.Add(m_model, bRaw, pRequest->m_strFrame.size() + 2, nReply);
    m_figures.m_nElapsedMs = m_timer.elapsed();
    // A round is queued again once its last request is served, as the document's polling does.
    if (pRequest->m_nType == LINE_REQ_LIMITS) {
      QueueOne(LINE_REQ_PRINTOUT, pRequest->m_nAddress);
      QueueOne(LINE_REQ_STATUS, pRequest->m_nAddress);
      QueueOne(LINE_REQ_LIMITS, pRequest->m_nAddress);
    }
    return true;
  }

private:
  void QueueOne(qint32 nType, int nAddress)
  {
    CScale* pScale = &m_scales[size_t(nAddress - 1)];
    if (nType == LINE_REQ_PRINTOUT)
      m_line.QueuePrintoutQuery(nAddress, pScale);
    else if (nType == LINE_REQ_STATUS)
      m_line.QueueStatusQuery(nAddress, pScale);
    else
      m_line.QueueLimitsQuery(nAddress, pScale);
  }

  CIndicatorLine& m_line;
  std::vector<CScale>& m_scales;
  const CThroughputModel& m_model;
  QElapsedTimer m_timer;
  bool m_bStopped = false;
};

std::optional<CRunFigures> RunLine(QCoreApplication& app, const QString& strPath, LineTiming eTiming,
                                   int nScales, quint32 nReplyTimeout, quint32 nEolDelay, int nSeconds,
                                   const CThroughputModel& model)
{
  CIndicatorLine line;
  line.SetPortName(strPath);
  line.SetBaudRate(BENCH_BAUD);
  line.SetReplyTimeout(nReplyTimeout);
  line.SetEolDelay(nEolDelay);
  line.SetTiming(eTiming);
  if (!line.OpenPort()) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(strPath));
    return std::nullopt;
  }
  std::vector<CScale> scales(static_cast<size_t>(nScales));
  CThroughputReceiver receiver(line, scales, model);
  line.SetNotifyWnd(&receiver);
  QTimer::singleShot(0, &receiver, [&receiver] { receiver.Start(); });
  QTimer::singleShot(nSeconds * 1000, &app, [&] {
    receiver.Stop();
    app.quit();
  });
  app.exec();
  line.ClosePort();
  line.SetNotifyWnd(nullptr);
  QCoreApplication::sendPostedEvents(&receiver);
  return receiver.m_figures;
}

std::optional<CRunFigures> RunReference(const QString& strPath, int nScales, quint32 nReplyTimeout,
                                        int nSeconds, const CThroughputModel& model)
{
  CReferencePoller poller;
  if (!poller.Open(strPath)) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(strPath));
    return std::nullopt;
  }
  CRunFigures figures;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < nSeconds * 1000LL) {
    for (int nAddress = 1; nAddress <= nScales; ++nAddress) {
      for (const char* pszCommand : BENCH_POLL_COMMANDS) {
        const QByteArray request = RequestFrame(nAddress, pszCommand);
        const QByteArray reply = poller.Exchange(request, int(nReplyTimeout));
        const bool bWhole = reply.endsWith("\r\n");
        figures.m_nFailed += !bWhole && pszCommand[0] != 'Y';
        figures.m_nStatusUpdates += bWhole && pszCommand[1] == 'S';
        figures.Add(model, pszCommand[0] != '?' || pszCommand[1] == 'S', request.size() + 2, reply.size());
      }
    }
    figures.m_nElapsedMs = timer.elapsed();
  }
  return figures;
}

// One scan of addresses 01..99 for identities: its time and the count found.
struct CDetectionFigures
{
  qint64 m_nElapsedMs = 0;
  int m_nFound = 0;
};

std::optional<CDetectionFigures> RunDetection(const QString& strPath, quint32 nReplyTimeout,
                                              quint32 nEolDelay)
{
  CScaleTable table;
  CScaleDetection detection(strPath, BENCH_BAUD, 0, nReplyTimeout, nEolDelay);
  detection.SetTiming(LINE_TIMING_FAST);
  QElapsedTimer timer;
  timer.start();
  const int nFound = detection.Run(table);
  if (nFound == DETECT_PORT_FAILED) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(strPath));
    return std::nullopt;
  }
  return CDetectionFigures{timer.elapsed(), nFound};
}

std::optional<CDetectionFigures> RunReferenceDetection(const QString& strPath, quint32 nReplyTimeout)
{
  CReferencePoller poller;
  if (!poller.Open(strPath)) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(strPath));
    return std::nullopt;
  }
  const QByteArray modelName = CoreString(IDS_MODEL_NAME).toLatin1();
  CDetectionFigures figures;
  QElapsedTimer timer;
  timer.start();
  for (int nAddress = DETECT_FIRST_ADDRESS; nAddress <= DETECT_LAST_ADDRESS; ++nAddress)
    figures.m_nFound += poller.Exchange(RequestFrame(nAddress, "?V"), int(nReplyTimeout)).contains(modelName);
  figures.m_nElapsedMs = timer.elapsed();
  return figures;
}

// Fast detection against the reference, which scans once before the line and once after it.
bool CompareDetection(quint32 nReplyTimeout, quint32 nEolDelay)
{
  CSimBus bus;
  if (!bus.OpenPty()) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return false;
  }
  bus.SetLineSpeed(BENCH_BAUD, 'N');
  bus.SetPacing(true);
  bus.SetTurnaround(BENCH_TURNAROUND_MS);
  for (int nAddress = DETECT_FIRST_ADDRESS; nAddress <= DETECT_LAST_ADDRESS; ++nAddress)
    bus.AddIndicator(nAddress);
  const std::optional<CDetectionFigures> before = RunReferenceDetection(bus.SlavePath(), nReplyTimeout);
  const std::optional<CDetectionFigures> line =
      before ? RunDetection(bus.SlavePath(), nReplyTimeout, nEolDelay) : std::nullopt;
  const std::optional<CDetectionFigures> after =
      line ? RunReferenceDetection(bus.SlavePath(), nReplyTimeout) : std::nullopt;
  if (!after)
    return false;
  const double dReferenceMs = (before->m_nElapsedMs + after->m_nElapsedMs) / 2.0;
  std::printf("detection of 99, fast: %d found in %.2f s, reference %d and %d found in %.2f s on average, "
              "fast detection over the reference %.4f\n",
              line->m_nFound, double(line->m_nElapsedMs) / 1000.0, before->m_nFound, after->m_nFound,
              dReferenceMs / 1000.0, dReferenceMs / double(qMax<qint64>(line->m_nElapsedMs, 1)));
  return true;
}

void Print(const char* pszName, const CRunFigures& figures, const std::optional<CRunFigures>& reference)
{
  const double dElapsed = double(qMax<qint64>(figures.m_nElapsedMs, 1));
  std::printf("%-10s %7lld requests in %6.2f s: %7.2f requests/s, described least time ratio %.4f, "
              "wire time ratio %.4f (replies alone %.4f)",
              pszName, static_cast<long long>(figures.m_nRequests), dElapsed / 1000.0, figures.PerSecond(),
              figures.m_dLeastMs / dElapsed, figures.m_dWireMs / dElapsed, figures.m_dReplyWireMs / dElapsed);
  if (reference && reference->PerSecond() > 0)
    std::printf(", over the reference %.4f", figures.PerSecond() / reference->PerSecond());
  std::printf(", %.2f status updates/s", figures.StatusPerSecond());
  if (reference && reference->StatusPerSecond() > 0)
    std::printf(" (over the reference %.4f)", figures.StatusPerSecond() / reference->StatusPerSecond());
  std::printf(", failed %lld\n", static_cast<long long>(figures.m_nFailed));
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Throughput of the indicator line against simulated indicators"));
  parser.addHelpOption();
  const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Run time of each run."),
                                   QStringLiteral("N"), QStringLiteral("10"));
  const QCommandLineOption scaleCount(QStringLiteral("scales"), QStringLiteral("Indicators polled."),
                                      QStringLiteral("N"), QStringLiteral("4"));
  const QCommandLineOption replyTimeout(QStringLiteral("reply-timeout"), QStringLiteral("Reply timeout."),
                                        QStringLiteral("MS"), QStringLiteral("50"));
  const QCommandLineOption eolDelay(QStringLiteral("eol-delay"), QStringLiteral("EOL delay."),
                                    QStringLiteral("MS"), QStringLiteral("50"));
  const QCommandLineOption timing(QStringLiteral("timing"),
                                  QStringLiteral("The line's timing: described, fast or both."),
                                  QStringLiteral("T"), QStringLiteral("both"));
  const QCommandLineOption transport(QStringLiteral("transport"),
                                     QStringLiteral("The line's transport: pty, tcp or rfc2217."),
                                     QStringLiteral("T"), QStringLiteral("pty"));
  parser.addOptions({seconds, scaleCount, replyTimeout, eolDelay, timing, transport});
  parser.process(app);
  const int nScales = qBound(1, parser.value(scaleCount).toInt(), 99);
  const int nSeconds = qMax(1, parser.value(seconds).toInt());
  const quint32 nReplyTimeout = parser.value(replyTimeout).toUInt();
  const quint32 nEolDelay = parser.value(eolDelay).toUInt();
  const QString strTiming = parser.value(timing);
  const std::optional<LineTiming> chosen = ParseLineTiming(strTiming);
  if (!chosen && strTiming != QLatin1String("both")) {
    std::fprintf(stderr, "unknown timing %s\n", qPrintable(strTiming));
    return 2;
  }
  const QString strTransport = parser.value(transport);
  if (strTransport != QLatin1String("pty") && strTransport != QLatin1String("tcp") &&
      strTransport != QLatin1String("rfc2217")) {
    std::fprintf(stderr, "unknown transport %s\n", qPrintable(strTransport));
    return 2;
  }

  CSimBus bus;
  if (!bus.OpenPty()) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return 1;
  }
  bus.SetLineSpeed(BENCH_BAUD, 'N');
  bus.SetPacing(true);
  bus.SetTurnaround(BENCH_TURNAROUND_MS);
  for (int nAddress = 1; nAddress <= nScales; ++nAddress) {
    bus.AddIndicator(nAddress);
    bus.SetLoad(nAddress, 10.0 * nAddress);
  }
  const CThroughputModel model(BENCH_BAUD, BENCH_TURNAROUND_MS, nReplyTimeout, nEolDelay);
  // The network ends stay unused with the pty alone; both listen on 127.0.0.1 only.
  CSimTcpRelay relay;
  CSer2netServer server;
  QString strUrl;
  if (strTransport == QLatin1String("tcp")) {
    if (!relay.Listen(0, bus.SlavePath())) {
      std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
      return 1;
    }
    strUrl = QStringLiteral("socket://127.0.0.1:%1").arg(relay.Port());
  } else if (strTransport == QLatin1String("rfc2217")) {
    if (!server.Start(bus.SlavePath())) {
      std::fprintf(stderr, "cannot start ser2net: %s\n", qPrintable(server.Log()));
      return 1;
    }
    strUrl = server.RfcUrl();
  }

  std::printf("scales %d, reply timeout %u ms, EOL delay %u ms, %d baud paced, turnaround %d ms, %d s each\n",
              nScales, nReplyTimeout, nEolDelay, BENCH_BAUD, BENCH_TURNAROUND_MS, nSeconds);
  // The reference runs half its time before the line and half after it, so that a load on the
  // machine that changes during the run weighs on both alike.
  std::optional<CRunFigures> reference =
      RunReference(bus.SlavePath(), nScales, nReplyTimeout, (nSeconds + 1) / 2, model);
  if (!reference)
    return 1;
  struct CNamedRun
  {
    QString m_strName;
    CRunFigures m_figures;
    double m_dOverPty; // a network run's throughput over the pty's; 0 for a pty run
  };
  std::vector<CNamedRun> runs;
  for (const LineTiming eTiming : {LINE_TIMING_DESCRIBED, LINE_TIMING_FAST}) {
    if (chosen && *chosen != eTiming)
      continue;
    const std::optional<CRunFigures> figures =
        RunLine(app, bus.SlavePath(), eTiming, nScales, nReplyTimeout, nEolDelay, nSeconds, model);
    if (!figures)
      return 1;
    runs.push_back({LineTimingName(eTiming), *figures, 0.0});
    if (strUrl.isEmpty())
      continue;
    const std::optional<CRunFigures> network =
        RunLine(app, strUrl, eTiming, nScales, nReplyTimeout, nEolDelay, nSeconds, model);
    if (!network)
      return 1;
    runs.push_back({LineTimingName(eTiming) + QLatin1Char('/') + strTransport, *network,
                    figures->PerSecond() > 0 ? network->PerSecond() / figures->PerSecond() : 0.0});
  }
  const std::optional<CRunFigures> after =
      RunReference(bus.SlavePath(), nScales, nReplyTimeout, qMax(1, nSeconds / 2), model);
  if (!after)
    return 1;
  reference->Merge(*after);
  for (const CNamedRun& run : runs) {
    Print(qPrintable(run.m_strName), run.m_figures, reference);
    if (run.m_dOverPty > 0)
      std::printf("%-10s over the pty %.4f\n", qPrintable(run.m_strName), run.m_dOverPty);
  }
  Print("reference", *reference, std::nullopt);
  if (!CompareDetection(nReplyTimeout, nEolDelay))
    return 1;
  // Late bytes shorten the next exchange, which neither model knows.
  std::printf("a ratio is meaningful only where no exchange failed\n");
  return 0;
}
