// Runs `wevo-cli run --http` on simulated indicators polled as fast as the line allows and counts
// the requests the simulator answers per second: with nobody watching the web view, with ten
// readers of its live stream (each also loading what a page loads first), and with one client
// that asks for the stream and never reads it. The runs alternate, so that a drift of the machine
// falls on all of them alike.
//
//   http_watchers [--seconds N] [--rounds N] [--scales N] [--readers N] [--reply-timeout MS]
//                 [--timing described|fast]

#include "core/doc/Scale.h"
#include "sim/SimBus.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/HttpRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <vector>

namespace {

constexpr int BENCH_BAUD = 9600;
constexpr int BENCH_TURNAROUND_MS = 2;
constexpr int BENCH_WARMUP_MS = 1500;

enum Watchers { WATCH_NONE, WATCH_READERS, WATCH_STALLED };

// A stream reader that takes everything it is sent, as a browser's page does.
class CReader : public QObject
{
public:
  explicit CReader(quint16 nPort)
  {
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_nBytes += m_socket.readAll().size(); });
    m_socket.connectToHost(QHostAddress::LocalHost, nPort);
    m_socket.waitForConnected(10000);
  }
  void Get(const QByteArray& path) { m_socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"); }
  qint64 m_nBytes = 0;

private:
  QTcpSocket m_socket;
};

struct CFigures
{
  double m_dPerSecond = 0.0;
  qint64 m_nStreamBytes = 0;
  int m_nDropped = 0;
};

void Wait(int nMs)
{
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < nMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

CFigures Measure(CSimBus& bus, const QString& strSetup, const QString& strTiming, Watchers nWatchers,
                 int nReaders, int nSeconds)
{
  CFigures figures;
  CHttpRun run;
  if (!run.Start(strSetup, {"-q", "--timing", strTiming})) {
    std::fprintf(stderr, "wevo-cli did not start: %s\n", run.Err().constData());
    return figures;
  }
  std::vector<std::unique_ptr<CReader>> readers;
  std::unique_ptr<QTcpSocket> pStalled;
  if (nWatchers == WATCH_READERS) {
    for (int i = 0; i < nReaders; ++i) {
      readers.push_back(std::make_unique<CReader>(run.Port()));
      // A page's first loads, then its stream on a connection of its own.
      readers.back()->Get("/");
      readers.push_back(std::make_unique<CReader>(run.Port()));
      readers.back()->Get("/api/v1/stream");
    }
  } else if (nWatchers == WATCH_STALLED) {
    pStalled = std::make_unique<QTcpSocket>();
    // A tiny read buffer: the socket stops taking bytes from the system almost at once.
    pStalled->setReadBufferSize(1);
    pStalled->connectToHost(QHostAddress::LocalHost, run.Port());
    pStalled->waitForConnected(10000);
    pStalled->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 2048);
    pStalled->write("GET /api/v1/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }
  Wait(BENCH_WARMUP_MS);
  const int nFrom = bus.RequestCount();
  QElapsedTimer clock;
  clock.start();
  Wait(nSeconds * 1000);
  const int nTo = bus.RequestCount();
  figures.m_dPerSecond = 1000.0 * (nTo - nFrom) / double(clock.elapsed());
  for (const auto& pReader : readers)
    figures.m_nStreamBytes += pReader->m_nBytes;
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  figures.m_nDropped = Fetch(manager, run.Url("/api/v1/line")).Json().value("droppedStreams").toInt();
  run.Stop();
  return figures;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"seconds", "Seconds measured per run (default 10).", "N", "10"});
  parser.addOption({"rounds", "Rounds of the three runs (default 3).", "N", "3"});
  parser.addOption({"scales", "Simulated indicators (default 4).", "N", "4"});
  parser.addOption({"readers", "Stream readers in the watched runs (default 10).", "N", "10"});
  parser.addOption({"reply-timeout", "Reply timeout of the line in ms (default 20).", "MS", "20"});
  parser.addOption({"timing", "Line timing: described or fast (default fast).", "TIMING", "fast"});
  parser.process(app);
  const int nSeconds = parser.value("seconds").toInt();
  const int nRounds = parser.value("rounds").toInt();
  const int nScales = parser.value("scales").toInt();
  const int nReaders = parser.value("readers").toInt();

  QTemporaryDir dir;
  CSimBus bus;
  if (!dir.isValid() || !bus.OpenPty())
    return 1;
  bus.SetLineSpeed(BENCH_BAUD, 'N');
  bus.SetPacing(true);
  bus.SetTurnaround(BENCH_TURNAROUND_MS);
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = parser.value("reply-timeout").toUInt();
  for (int nAddress = 1; nAddress <= nScales; ++nAddress) {
    bus.AddIndicator(nAddress);
    // A load that keeps moving, so every status reply is a change the readers are sent.
    bus.RampLoad(nAddress, 500.0 + nAddress, 3600 * 1000);
    // The shortest rate: the queue never runs dry, so the line's own speed is what is measured.
    setup.m_scales.append({nAddress, QStringLiteral("Scale %1").arg(nAddress), SCALE_MIN_REFRESH_MS});
  }
  const QString strSetup = dir.filePath("bench.rv3");
  if (!setup.Write(strSetup))
    return 1;

  const char* const names[] = {"none", "readers", "stalled"};
  std::vector<double> sums(3, 0.0);
  std::printf("%d indicators, %s timing, reply timeout %s ms, %d s per run, %d readers\n", nScales,
              qPrintable(parser.value("timing")), qPrintable(parser.value("reply-timeout")), nSeconds,
              nReaders);
  for (int nRound = 0; nRound < nRounds; ++nRound) {
    for (int nKind = WATCH_NONE; nKind <= WATCH_STALLED; ++nKind) {
      const CFigures figures =
          Measure(bus, strSetup, parser.value("timing"), static_cast<Watchers>(nKind), nReaders, nSeconds);
      sums[size_t(nKind)] += figures.m_dPerSecond;
      std::printf("round %d  %-8s %8.1f requests/s  stream bytes read %lld  readers dropped %d\n", nRound + 1,
                  names[nKind], figures.m_dPerSecond, static_cast<long long>(figures.m_nStreamBytes),
                  figures.m_nDropped);
      std::fflush(stdout);
    }
  }
  const double dNone = sums[WATCH_NONE] / nRounds;
  for (int nKind = WATCH_NONE; nKind <= WATCH_STALLED; ++nKind) {
    const double dMean = sums[size_t(nKind)] / nRounds;
    std::printf("mean     %-8s %8.1f requests/s  %+6.2f %% of none\n", names[nKind], dMean,
                dNone > 0 ? 100.0 * (dMean - dNone) / dNone : 0.0);
  }
  return 0;
}
