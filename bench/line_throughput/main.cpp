// Polls simulated indicators through CIndicatorLine as fast as the queue allows and compares the
// time taken with the least time the protocol's own waits allow: the reply timeout, the poll steps
// a read must make, and the reply's bytes on the wire at the paced line speed. The worker's own
// cost is what separates the two.
//
//   line_throughput [--seconds N] [--scales N] [--reply-timeout MS] [--eol-delay MS]

#include "SimBus.h"
#include "doc/Scale.h"
#include "line/IndicatorLine.h"
#include "line/LineCompletionEvent.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int BENCH_BAUD = 9600;
constexpr double BENCH_BITS_PER_BYTE = 10.0; // start, 8 data bits, stop

// Re-queues each finished poll at once, so the queue never runs dry, and adds up the least time
// each exchange could have taken.
class CThroughputReceiver : public QObject
{
public:
  CThroughputReceiver(CIndicatorLine& line, std::vector<CScale>& scales) : m_line(line), m_scales(scales) {}

  void Start()
  {
    m_timer.start();
    for (size_t i = 0; i < m_scales.size(); ++i)
      QueueRound(int(i) + 1);
  }
  void Stop() { m_bStopped = true; }

  qint64 m_nRequests = 0;
  qint64 m_nFailed = 0;
  double m_dLeastMs = 0.0;
  qint64 m_nElapsedMs = 0;

protected:
  bool event(QEvent* pEvent) override
  {
    if (pEvent->type() != CLineCompletionEvent::EventType())
      return QObject::event(pEvent);
    const std::unique_ptr<CLineRequest> pRequest = static_cast<CLineCompletionEvent*>(pEvent)->TakeRequest();
    pRequest->ApplyToScale();
    if (m_bStopped)
      return true;
    ++m_nRequests;
    m_nFailed += pRequest->GetCommErrorUpdate() == 1;
    m_dLeastMs += LeastMs(*pRequest);
    m_nElapsedMs = m_timer.elapsed();
    QueueOne(pRequest->m_nType, pRequest->m_nAddress);
    return true;
  }

private:
  void QueueRound(int nAddress)
  {
    QueueOne(LINE_REQ_PRINTOUT, nAddress);
    QueueOne(LINE_REQ_STATUS, nAddress);
    QueueOne(LINE_REQ_LIMITS, nAddress);
  }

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

  // The least time of one exchange: the reply timeout, then the polls the read rules demand,
  // each one poll step, given when the reply's bytes are on this side of the line.
  double LeastMs(const CLineRequest& request) const
  {
    const double dReply = m_line.GetReplyTimeout();
    const double dStep = m_line.GetPollStep();
    const double dByteMs = 1000.0 * BENCH_BITS_PER_BYTE / BENCH_BAUD;
    if (!request.m_bRawReply) {
      // A read that found no line gave up after its ten polls.
      if (request.m_strReply.isEmpty())
        return dReply + LINE_FRAMED_TRIES * dStep;
      // STX, text and CR must be in: the read polls until the CR is.
      const double dCrMs = double(request.m_strReply.size() + 2) * dByteMs;
      const double dPolls = dCrMs <= dReply ? 0.0 : std::ceil((dCrMs - dReply) / dStep);
      return dReply + dPolls * dStep;
    }
    // A raw read polls until the last byte and then ten quiet polls more; eleven when everything
    // was in at the first read.
    const double dLastMs = double(request.m_strReply.size()) * dByteMs;
    const double dPolls = dLastMs <= dReply ? 11.0 : std::ceil((dLastMs - dReply) / dStep) + 10.0;
    return dReply + dPolls * dStep;
  }

  CIndicatorLine& m_line;
  std::vector<CScale>& m_scales;
  QElapsedTimer m_timer;
  bool m_bStopped = false;
};

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Throughput of the indicator line against simulated indicators"));
  parser.addHelpOption();
  const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Run time."),
                                   QStringLiteral("N"), QStringLiteral("10"));
  const QCommandLineOption scaleCount(QStringLiteral("scales"), QStringLiteral("Indicators polled."),
                                      QStringLiteral("N"), QStringLiteral("4"));
  const QCommandLineOption replyTimeout(QStringLiteral("reply-timeout"), QStringLiteral("Reply timeout."),
                                        QStringLiteral("MS"), QStringLiteral("50"));
  const QCommandLineOption eolDelay(QStringLiteral("eol-delay"), QStringLiteral("EOL delay."),
                                    QStringLiteral("MS"), QStringLiteral("50"));
  parser.addOptions({seconds, scaleCount, replyTimeout, eolDelay});
  parser.process(app);
  const int nScales = qBound(1, parser.value(scaleCount).toInt(), 99);

  CSimBus bus;
  if (!bus.OpenPty()) {
    std::fprintf(stderr, "no pseudo-terminal\n");
    return 1;
  }
  bus.SetLineSpeed(BENCH_BAUD, 'N');
  bus.SetPacing(true);
  bus.SetTurnaround(0);
  for (int nAddress = 1; nAddress <= nScales; ++nAddress) {
    bus.AddIndicator(nAddress);
    bus.SetLoad(nAddress, 10.0 * nAddress);
  }

  CIndicatorLine line;
  line.SetPortName(bus.SlavePath());
  line.SetBaudRate(BENCH_BAUD);
  line.SetReplyTimeout(parser.value(replyTimeout).toUInt());
  line.SetEolDelay(parser.value(eolDelay).toUInt());
  if (!line.OpenPort()) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(bus.SlavePath()));
    return 1;
  }
  std::vector<CScale> scales(static_cast<size_t>(nScales));
  CThroughputReceiver receiver(line, scales);
  line.SetNotifyWnd(&receiver);

  QTimer::singleShot(0, &receiver, [&receiver] { receiver.Start(); });
  QTimer::singleShot(parser.value(seconds).toInt() * 1000, &app, [&] {
    receiver.Stop();
    app.quit();
  });
  app.exec();
  line.ClosePort();
  QCoreApplication::sendPostedEvents(&receiver);

  int nCommErrors = 0;
  for (const CScale& scale : scales)
    nCommErrors += scale.m_bCommError != 0;
  const double dSeconds = double(receiver.m_nElapsedMs) / 1000.0;
  std::printf("scales %d, reply timeout %u ms, EOL delay %u ms, %d baud paced\n", nScales,
              line.GetReplyTimeout(), line.GetEolDelay(), BENCH_BAUD);
  std::printf("requests %lld in %.2f s: %.2f requests/s\n", static_cast<long long>(receiver.m_nRequests),
              dSeconds, dSeconds > 0 ? double(receiver.m_nRequests) / dSeconds : 0.0);
  std::printf("least time %.0f ms, measured %lld ms: ratio %.4f\n", receiver.m_dLeastMs,
              static_cast<long long>(receiver.m_nElapsedMs),
              receiver.m_nElapsedMs > 0 ? receiver.m_dLeastMs / double(receiver.m_nElapsedMs) : 0.0);
  std::printf("failed exchanges %lld, scales with a communication error at the end: %d\n",
              static_cast<long long>(receiver.m_nFailed), nCommErrors);
  // Late bytes shorten the next exchange, which the least-time model does not know.
  if (receiver.m_nFailed > 0)
    std::printf("replies did not fit their exchanges at these settings: the ratio is not meaningful\n");
  return 0;
}
