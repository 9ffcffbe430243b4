// 99 front panels in one main window, fed status and limits replies back to back: the user-interface
// thread's time per reply (the decoded reply applied to its record, every panel told, the changed
// controls repainted), and the share of one core it takes at 60 replies per second over the panels.
#include "core/doc/Scale.h"
#include "core/doc/ScaleViewFactory.h"
#include "core/doc/WevoDoc.h"
#include "core/line/LineRequest.h"
#include "gui/display/ScaleDisplayForm.h"
#include "gui/display/ScaleDisplayFrame.h"
#include "sim/SimBus.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int PANEL_COUNT = 99;
constexpr int COLUMNS = 11;

class CBenchFactory : public CScaleViewFactory
{
public:
  explicit CBenchFactory(QMdiArea* pArea) : m_pArea(pArea) {}
  CScaleView* CreateScaleView(CWevoDoc* pDoc) override
  {
    return CScaleDisplayFrame::CreateDisplay(m_pArea, pDoc,
                                             [](const CWevoDoc*) { return QStringLiteral("Bench"); });
  }

private:
  QMdiArea* m_pArea;
};

// One reply as the worker hands it over: already decoded into the request's own copy.
struct CReply
{
  qint32 m_nType;
  int m_nAddress;
  QByteArray m_strReply;
};

double ThreadCpuSeconds()
{
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Replies of a polling line: per round one status and one limits reply of one indicator, the
// weights moving (so the display and now and then a lamp change) and the limits changing rarely.
std::vector<CReply> MakeReplies(int nCount)
{
  CSimBus bus;
  std::mt19937 random(3100);
  std::uniform_real_distribution<double> load(0.0, 40.0);
  for (int nAddress = 1; nAddress <= PANEL_COUNT; ++nAddress) {
    bus.AddIndicator(nAddress);
    bus.SetLimits(nAddress, 10.0, 30.0);
  }
  std::vector<CReply> replies;
  for (int n = 0; replies.size() < size_t(nCount); ++n) {
    const int nAddress = n % PANEL_COUNT + 1;
    bus.SetLoad(nAddress, load(random));
    replies.push_back({LINE_REQ_STATUS, nAddress, bus.StatusString(nAddress)});
    if (n % 10 == 0)
      bus.SetLimits(nAddress, 10.0 + n % 7, 30.0);
    replies.push_back({LINE_REQ_LIMITS, nAddress, bus.LimitsString(nAddress)});
  }
  return replies;
}

} // namespace

int main(int argc, char* argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Time per reply of 99 front panels, and their load at 60 replies/s."));
  parser.addHelpOption();
  QCommandLineOption replies(QStringLiteral("replies"),
                             QStringLiteral("Replies fed back to back (default 6000)."), QStringLiteral("n"),
                             QStringLiteral("6000"));
  QCommandLineOption seconds(QStringLiteral("seconds"),
                             QStringLiteral("Length of the 60 replies/s run (default 10)."),
                             QStringLiteral("s"), QStringLiteral("10"));
  parser.addOption(replies);
  parser.addOption(seconds);
  parser.process(app);

  // Every panel in view, none covering another: the most a reply can cost.
  QMainWindow window;
  auto* pArea = new QMdiArea;
  window.setCentralWidget(pArea);
  CBenchFactory factory(pArea);
  auto pDoc = std::make_unique<CWevoDoc>(QStringList{});
  pDoc->SetScaleViewFactory(&factory);
  for (int nAddress = 1; nAddress <= PANEL_COUNT; ++nAddress) {
    CScale* pScale = pDoc->GetScale(nAddress);
    pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    pScale->m_strName = QStringLiteral("Scale %1").arg(nAddress);
  }
  pDoc->SyncScaleViews();
  const QSize frame = pArea->subWindowList().first()->size();
  window.resize(frame.width() * COLUMNS + 8, frame.height() * ((PANEL_COUNT + COLUMNS - 1) / COLUMNS) + 8);
  for (int n = 0; n < PANEL_COUNT; ++n)
    pArea->subWindowList()[n]->move(n % COLUMNS * frame.width(), n / COLUMNS * frame.height());
  window.show();
  pDoc->SetViewsOnline(true);
  QCoreApplication::processEvents();

  const std::vector<CReply> feed = MakeReplies(parser.value(replies).toInt());
  std::vector<std::unique_ptr<CLineRequest>> requests;
  for (const CReply& reply : feed) {
    auto pRequest = std::make_unique<CLineRequest>(reply.m_nType, reply.m_nAddress, QByteArray(), false,
                                                   pDoc->GetScale(reply.m_nAddress));
    pRequest->m_strReply = reply.m_strReply;
    pRequest->DecodeReply(true); // the worker's part, not timed
    requests.push_back(std::move(pRequest));
  }
  size_t nNext = 0;
  const auto deliver = [&] {
    std::unique_ptr<CLineRequest>& pRequest = requests[nNext++ % requests.size()];
    pDoc->OnLineNotification(pRequest->GetNotifyId(), std::make_unique<CLineRequest>(*pRequest));
    // The repaint the event loop would do next.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
  };

  // Back to back.
  std::vector<double> times;
  std::vector<double> byKind[2]; // status, limits
  times.reserve(requests.size());
  QElapsedTimer timer;
  for (size_t n = 0; n < requests.size(); ++n) {
    const bool bStatus = requests[n]->m_nType == LINE_REQ_STATUS;
    timer.start();
    deliver();
    const double dMicroseconds = double(timer.nsecsElapsed()) / 1000.0;
    times.push_back(dMicroseconds);
    byKind[bStatus ? 0 : 1].push_back(dMicroseconds);
  }
  const auto report = [](const char* pszWhat, std::vector<double>& values) {
    std::sort(values.begin(), values.end());
    std::printf("%s: median %.1f us, 99th percentile %.1f us, max %.1f us (%zu replies)\n", pszWhat,
                values[values.size() / 2], values[std::min(values.size() - 1, values.size() * 99 / 100)],
                values.back(), values.size());
  };
  std::printf("replies fed back to back over %d panels\n", PANEL_COUNT);
  report("time per reply", times);
  report("  status replies", byKind[0]);
  report("  limits replies", byKind[1]);

  // 60 replies per second through the event loop, beside the panels' own poll timers.
  const int nSeconds = parser.value(seconds).toInt();
  QTimer feedTimer;
  feedTimer.setTimerType(Qt::PreciseTimer);
  QElapsedTimer wall;
  int nDelivered = 0;
  QObject::connect(&feedTimer, &QTimer::timeout, [&] {
    // Catch up to the rate, so a late tick does not lower it.
    while (nDelivered < wall.elapsed() * 60 / 1000) {
      std::unique_ptr<CLineRequest>& pRequest = requests[nNext++ % requests.size()];
      pDoc->OnLineNotification(pRequest->GetNotifyId(), std::make_unique<CLineRequest>(*pRequest));
      ++nDelivered;
    }
  });
  // The measurement starts after a second of the same load, so that work left over from setting
  // up (the first paints of 99 windows) is not counted.
  double dCpuStart = 0.0;
  int nDeliveredStart = 0;
  QElapsedTimer measured;
  QTimer::singleShot(1000, &app, [&] {
    dCpuStart = ThreadCpuSeconds();
    nDeliveredStart = nDelivered;
    measured.start();
  });
  QTimer::singleShot(1000 + nSeconds * 1000, &app, &QCoreApplication::quit);
  wall.start();
  feedTimer.start(1000 / 60);
  app.exec();
  const double dCpu = ThreadCpuSeconds() - dCpuStart;
  const double dWall = double(measured.elapsed()) / 1000.0;
  std::printf("at 60 replies/s for %.1f s (%d replies): user-interface thread %.2f %% of one core\n", dWall,
              nDelivered - nDeliveredStart, 100.0 * dCpu / dWall);
  pDoc->OnCloseDocument();
  return 0;
}
