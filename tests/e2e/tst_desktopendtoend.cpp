#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/records/WeighingRecord.h"
#include "gui/display/PanelLayout.h"
#include "gui/display/PanelTemplate.h"
#include "records/RecordDatabase.h"
#include "sim/SimBus.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>
#include <sys/prctl.h>

namespace {

constexpr int ADDRESS = 7;
constexpr int START_MS = 20000;
constexpr int LIVE_MS = 60000;
// The indicators of the line on which two stop answering.
constexpr int LINE_INDICATORS = 12;
constexpr QRgb ACCEPT_LIT = qRgb(0, 200, 0);
constexpr QRgb DISPLAY_TEXT = qRgb(255, 50, 50);
// The Statistics window's net weights, in the trend and the histogram.
constexpr QRgb STATISTICS_NET = qRgb(0, 90, 200);
constexpr quint16 RECORDS_LEADER_ID = 2;
// The minimize button of a panel's frame from the centre of its accept lamp.
constexpr QPoint PANEL_MINIMIZE_BUTTON(172, -90);

// The pixels of one colour on a screen picture: how many, and the centre of their bounding box.
struct CColourSpot
{
  int nCount = 0;
  QRect rcBounds;
};

CColourSpot FindColour(const QImage& image, QRgb rgb)
{
  CColourSpot spot;
  for (int y = 0; y < image.height(); ++y) {
    const auto* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((pLine[x] & 0xFFFFFF) != (rgb & 0xFFFFFF))
        continue;
      ++spot.nCount;
      spot.rcBounds |= QRect(x, y, 1, 1);
    }
  }
  return spot;
}

// Pixels in the lower part of the screen, where the Indicators window docks below the panel, of
// about the colour of trouble: text is drawn smoothed, so few of its pixels are the exact colour.
bool IsTrouble(QRgb rgb)
{
  return qRed(rgb) >= 0x90 && qRed(rgb) <= 0xd0 && qGreen(rgb) < 0x40 && qBlue(rgb) < 0x40;
}

int TroublePixels(const QImage& image)
{
  int nCount = 0;
  for (int y = image.height() * 2 / 3; y < image.height(); ++y) {
    const auto* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      nCount += IsTrouble(pLine[x]) ? 1 : 0;
  }
  return nCount;
}

// The bands of screen rows, a few pixels apart at most, that hold pixels of trouble: one per line of
// text in that colour.
int TroubleRows(const QImage& image)
{
  int nBands = 0;
  int nLastY = -10;
  for (int y = image.height() * 2 / 3; y < image.height(); ++y) {
    const auto* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    bool bTrouble = false;
    for (int x = 0; x < image.width() && !bTrouble; ++x)
      bTrouble = IsTrouble(pLine[x]);
    if (!bTrouble)
      continue;
    if (y - nLastY > 3)
      ++nBands;
    nLastY = y;
  }
  return nBands;
}

QRect ControlOnPicture(int nId)
{
  const CPanelControl* pControl = FindPanelControl(nId);
  return pControl ? PanelControlRect(pControl->m_rcDialog) : QRect();
}

} // namespace

// Starts a private X server with a window manager, the real program on a set-up whose one
// indicator the simulator holds in the accept band, and checks what the screen shows and that a
// key clicked on it reaches the indicator.
class tst_DesktopEndToEnd : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase()
  {
    for (const char* pszTool : {"Xvfb", "openbox", "xdotool"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(pszTool)).isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps installs xvfb, openbox "
                                        "and xdotool)")
                             .arg(QString::fromLatin1(pszTool))));
    }
    QVERIFY(m_dir.isValid());
    StartServer();
  }

  void cleanupTestCase()
  {
    for (QProcess* pProcess : {&m_wevo, &m_wm, &m_xvfb}) {
      if (pProcess->state() == QProcess::NotRunning)
        continue;
      pProcess->terminate();
      if (!pProcess->waitForFinished(5000)) {
        pProcess->kill();
        pProcess->waitForFinished(5000);
      }
    }
  }

  void panelFollowsTheIndicatorAndItsKeysReachIt()
  {
    QVERIFY(m_bus.OpenPty());
    QVERIFY(m_bus.AddIndicator(ADDRESS));
    QVERIFY(m_bus.SetUnit(ADDRESS, SimUnit::Kg, 2));
    QVERIFY(m_bus.SetLimits(ADDRESS, 100.0, 200.0));
    QVERIFY(m_bus.SetLoad(ADDRESS, 150.0));

    const QString strSetup = m_dir.filePath(QStringLiteral("line.rv3"));
    {
      CWevoDoc doc(QStringList{QStringLiteral(WEVO_BIN_DIR "/*.mlp")});
      doc.GetLine().SetPortName(m_bus.SlavePath());
      // Every printout also goes to a records database, which the Statistics window reads.
      CMeasurement* pRecords = doc.GetLeaders().CreateInstance(RECORDS_LEADER_ID);
      QVERIFY(pRecords);
      pRecords->m_strName = QStringLiteral("quality");
      QString strError;
      QVERIFY(dynamic_cast<CMeasSettings*>(pRecords)->SetSetting(QStringLiteral("database"), RecordsPath(),
                                                                 strError));
      QVERIFY(dynamic_cast<CMeasSettings*>(pRecords)->SetSetting(QStringLiteral("nominal"),
                                                                 QStringLiteral("07=150 kg"), strError));
      doc.GetMeasurements().Add(pRecords);
      CScale* pScale = doc.GetScale(ADDRESS);
      pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
      pScale->m_strName = QStringLiteral("Silo");
      pScale->m_ptFrame = QPoint(20, 20);
      doc.GetLine().SetStoredOnline(true);
      QVERIFY(doc.OnSaveDocument(strSetup));
    }

    m_wevo.setProcessEnvironment(ProgramEnvironment());
    m_wevo.setProcessChannelMode(QProcess::ForwardedChannels);
    EndWithTheTest(m_wevo);
    m_wevo.start(QStringLiteral(WEVO_BIN_DIR "/wevo"), {QStringLiteral("--no-splash"), strSetup});
    QVERIFY2(m_wevo.waitForStarted(START_MS), qPrintable(m_wevo.errorString()));

    // Lit in the described colours once the first status has been shown: accept on, over off,
    // and the display's red digits.
    QImage screen;
    CColourSpot accept;
    QTRY_VERIFY_WITH_TIMEOUT((screen = Grab(), accept = FindColour(screen, ACCEPT_LIT),
                              accept.nCount > 20 && FindColour(screen, DISPLAY_TEXT).nCount > 20),
                             LIVE_MS);
    SaveForALook(screen, QStringLiteral("endtoend-live"));

    // The accept lamp fixes where the panel is; the other lamps and the keys sit at their places on
    // the same picture, the over lamps dark.
    const QPoint ptPanel = accept.rcBounds.center() - ControlOnPicture(1009).center();
    m_ptAccept = accept.rcBounds.center();
    QCOMPARE(screen.pixel(ptPanel + ControlOnPicture(1009).center()) & 0xFFFFFF, ACCEPT_LIT & 0xFFFFFF);
    for (int nOverLamp : {1010, 1013})
      QCOMPARE(screen.pixel(ptPanel + ControlOnPicture(nOverLamp).center()) & 0xFFFFFF,
               PANEL_LAMP_DARK & 0xFFFFFF);
    const QPoint ptKey = ptPanel + ControlOnPicture(1047).center();
    const int nBefore = m_bus.RequestCount();
    QVERIFY(RunTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(ptKey.x()), QString::number(ptKey.y()),
                     QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(ReceivedSince(nBefore, "VB4"), LIVE_MS);
  }

  // Runs after the panel test, on the same program: the Indicators window, opened from its key,
  // shows the indicator that stops answering in the colour of trouble, and the window menu brings
  // a minimized panel back.
  void silentIndicatorStandsOutInTheIndicatorsWindow()
  {
    if (m_wevo.state() != QProcess::Running)
      QSKIP("the program did not start");
    QVERIFY(Key(QStringLiteral("ctrl+shift+i")));
    // Its rows drawn: the indicator answers, so nothing is in the colour of trouble yet.
    QTRY_VERIFY_WITH_TIMEOUT(TroublePixels(Grab()) == 0, LIVE_MS);
    CSimFaults silent;
    silent.m_bSilent = true;
    QVERIFY(m_bus.SetFaults(ADDRESS, silent));
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT((screen = Grab(), TroublePixels(screen) > 20), LIVE_MS);
    SaveForALook(screen, QStringLiteral("endtoend-indicators"));
    QVERIFY(m_bus.SetFaults(ADDRESS, CSimFaults()));
    QTRY_VERIFY_WITH_TIMEOUT(TroublePixels(Grab()) == 0, LIVE_MS);
  }

  void minimizedPanelRestoredFromTheWindowMenu()
  {
    if (m_wevo.state() != QProcess::Running)
      QSKIP("the program did not start");
    // The panel is the first window of the set-up: Window > 1 activates it. Minimized, its lit
    // accept lamp leaves the screen; chosen from the menu, the whole panel is back.
    QTRY_VERIFY_WITH_TIMEOUT(FindColour(Grab(), ACCEPT_LIT).nCount > 20, LIVE_MS);
    const QPoint ptMinimize = m_ptAccept + PANEL_MINIMIZE_BUTTON;
    QVERIFY(RunTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QString::number(ptMinimize.x()),
                     QString::number(ptMinimize.y()), QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(FindColour(Grab(), ACCEPT_LIT).nCount == 0, LIVE_MS);
    QVERIFY(Key(QStringLiteral("alt+w")));
    QVERIFY(Key(QStringLiteral("1")));
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT((screen = Grab(), FindColour(screen, ACCEPT_LIT).nCount > 20), LIVE_MS);
    SaveForALook(screen, QStringLiteral("endtoend-restored"));
  }

  void statisticsWindowShowsTheRecords()
  {
    if (m_wevo.state() != QProcess::Running)
      QSKIP("the program did not start");
    for (double dLoad : {149.0, 151.5, 150.5}) {
      QVERIFY(m_bus.SetLoad(ADDRESS, dLoad));
      QVERIFY(m_bus.QueuePrintout(ADDRESS));
      QTRY_VERIFY_WITH_TIMEOUT(RecordCount() > 0 && LastNet() == dLoad, LIVE_MS);
    }
    // View > Statistics, by its keys, as a person without a mouse opens it.
    QString strMain;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(strMain = ToolOutput(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Wevo")})
                        .section(u'\n', 0, 0))
             .isEmpty(),
        START_MS);
    QVERIFY(RunTool(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), strMain,
                     QStringLiteral("key"), QStringLiteral("alt+v"), QStringLiteral("a")}));
    QTRY_VERIFY_WITH_TIMEOUT(
        !ToolOutput(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Statistics")})
             .isEmpty(),
        START_MS);
    // The trend's line and points and the histogram's bars stand in the net weights' blue.
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT((screen = Grab(), FindColour(screen, STATISTICS_NET).nCount > 200), LIVE_MS);
    SaveForALook(screen, QStringLiteral("endtoend-statistics"));
  }

  // The operator's question at a glance: of twelve indicators two stop answering, and the
  // Indicators window shows two rows, no more, in the colour of trouble, without the terminal.
  void twoOfTwelveSilentStandOut()
  {
    if (m_wevo.state() == QProcess::Running) {
      m_wevo.terminate();
      if (!m_wevo.waitForFinished(START_MS))
        m_wevo.kill();
      m_wevo.waitForFinished(START_MS);
    }
    QVERIFY(m_twelve.OpenPty());
    const QString strSetup = m_dir.filePath(QStringLiteral("twelve.rv3"));
    {
      CWevoDoc doc(QStringList{});
      doc.GetLine().SetPortName(m_twelve.SlavePath());
      for (int nAddress = 1; nAddress <= LINE_INDICATORS; ++nAddress) {
        QVERIFY(m_twelve.AddIndicator(nAddress));
        CScale* pScale = doc.GetScale(nAddress);
        pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
        pScale->m_strName = QStringLiteral("Filler %1").arg(nAddress);
        pScale->m_nRefreshMs = 250;
      }
      doc.GetLine().SetStoredOnline(true);
      QVERIFY(doc.OnSaveDocument(strSetup));
    }
    m_wevo.start(QStringLiteral(WEVO_BIN_DIR "/wevo"), {QStringLiteral("--no-splash"), strSetup});
    QVERIFY2(m_wevo.waitForStarted(START_MS), qPrintable(m_wevo.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(FindColour(Grab(), DISPLAY_TEXT).nCount > 20, LIVE_MS);
    QVERIFY(Key(QStringLiteral("ctrl+shift+i")));
    QTRY_VERIFY_WITH_TIMEOUT(TroubleRows(Grab()) == 0, LIVE_MS);

    CSimFaults silent;
    silent.m_bSilent = true;
    for (int nAddress : {4, 10})
      QVERIFY(m_twelve.SetFaults(nAddress, silent));
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT((screen = Grab(), TroubleRows(screen) == 2), LIVE_MS);
    SaveForALook(screen, QStringLiteral("endtoend-two-of-twelve"));
  }

private:
  void StartServer()
  {
    // The server picks a free display itself and names it on its output. Its own log goes nowhere and
    // the window manager's to a file: a pipe nobody reads would stop them once it is full.
    m_xvfb.setStandardErrorFile(QProcess::nullDevice());
    m_wm.setProcessChannelMode(QProcess::MergedChannels);
    m_wm.setStandardOutputFile(m_dir.filePath(QStringLiteral("openbox.log")));
    EndWithTheTest(m_xvfb);
    EndWithTheTest(m_wm);
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    QVERIFY(m_xvfb.waitForStarted(START_MS));
    QByteArray number;
    QTRY_VERIFY_WITH_TIMEOUT((number += m_xvfb.readAllStandardOutput(), number.contains('\n')), START_MS);
    m_strDisplay = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    m_wm.setProcessEnvironment(ProgramEnvironment());
    m_wm.start(QStringLiteral("openbox"), {});
    QVERIFY(m_wm.waitForStarted(START_MS));
    // A window mapped while the manager is still taking over the screen can stay unseen; the
    // manager is ready once it names the current desktop.
    QTRY_VERIFY2_WITH_TIMEOUT(RunTool(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")}),
                              qPrintable(WindowManagerState()), START_MS);
  }

  // Whether the window manager still runs and what it said, for a start that failed.
  QString WindowManagerState() const
  {
    QFile log(m_dir.filePath(QStringLiteral("openbox.log")));
    const QString strLog = log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    const QString strState = m_wm.state() == QProcess::Running
                                 ? QStringLiteral("running")
                                 : QStringLiteral("ended with %1").arg(m_wm.exitCode());
    return QStringLiteral("openbox on %1 %2: %3").arg(m_strDisplay, strState, strLog);
  }

  // A test killed by its time limit must take its server, window manager and program with it: a
  // program left running keeps reopening its indicator line's path, and so takes the
  // pseudo-terminal of whichever later test is given the same number.
  static void EndWithTheTest(QProcess& process)
  {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  }

  QProcessEnvironment ProgramEnvironment() const
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_strDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The program's settings, recent files and instance socket stay in this test's folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
    return env;
  }

  bool RunTool(const QString& strProgram, const QStringList& arguments) const
  {
    QProcess tool;
    tool.setProcessEnvironment(ProgramEnvironment());
    tool.start(strProgram, arguments);
    return tool.waitForFinished(START_MS) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
  }

  QString RecordsPath() const { return m_dir.filePath(QStringLiteral("records.sqlite")); }

  qsizetype RecordCount() const
  {
    CRecordDatabase db;
    std::vector<CWeighingRecord> rows;
    QString strError;
    if (QFile::exists(RecordsPath()) && db.Open(RecordsPath(), strError))
      db.Query(CRecordFilter(), rows, strError);
    m_lastRows = rows;
    return static_cast<qsizetype>(rows.size());
  }

  double LastNet() const { return m_lastRows.empty() ? -1 : m_lastRows.back().m_net.m_dValue; }

  QString ToolOutput(const QString& strProgram, const QStringList& arguments) const
  {
    QProcess tool;
    tool.setProcessEnvironment(ProgramEnvironment());
    tool.start(strProgram, arguments);
    if (!tool.waitForFinished(START_MS) || tool.exitCode() != 0)
      return QString();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
  }

  QImage Grab() const
  {
    const QString strFile = m_dir.filePath(QStringLiteral("screen.png"));
    if (!RunTool(QStringLiteral(WEVO_SCREEN_GRAB), {strFile}))
      return {};
    return QImage(strFile).convertToFormat(QImage::Format_RGB32);
  }

  bool ReceivedSince(int nIndex, const QByteArray& command) const
  {
    const std::vector<CSimRequest> requests = m_bus.Requests();
    for (size_t i = static_cast<size_t>(nIndex); i < requests.size(); ++i) {
      if (requests[i].m_nAddress == ADDRESS && requests[i].m_command == command)
        return true;
    }
    return false;
  }

  // Keeps the screen for a person to look at when WEVO_SHOT_DIR names a folder.
  static void SaveForALook(const QImage& screen, const QString& strName)
  {
    const QString strDir = qEnvironmentVariable("WEVO_SHOT_DIR");
    if (!strDir.isEmpty())
      screen.save(strDir + QLatin1Char('/') + strName + QStringLiteral(".png"));
  }

  // Presses keys in the program's main window.
  bool Key(const QString& strKeys) const
  {
    QProcess search;
    search.setProcessEnvironment(ProgramEnvironment());
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Wevo")});
    if (!search.waitForFinished(START_MS))
      return false;
    const QString strWindow =
        QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    return !strWindow.isEmpty() &&
           RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                               strWindow, QStringLiteral("key"), strKeys});
  }

  QTemporaryDir m_dir;
  QString m_strDisplay;
  // The accept lamp's centre on the screen, as the first test found it.
  QPoint m_ptAccept;
  QProcess m_xvfb;
  QProcess m_wm;
  QProcess m_wevo;
  CSimBus m_bus;
  CSimBus m_twelve;
  mutable std::vector<CWeighingRecord> m_lastRows;
};

QTEST_MAIN(tst_DesktopEndToEnd)
#include "tst_desktopendtoend.moc"
