/*
 * Shows a run's web page in headless chromium while a simulated bus feeds it weights, and checks
 * what the page displays through scripts run in it. The test binary first starts itself again
 * inside a network namespace, and the outer copy only passes on the exit code. In the inner copy
 * the pieces are chained: the bus gives its device path to the setup file, the run reads that
 * file, and the browser opens the run's URL. Weights changed on the bus must then appear in the
 * open page.
 */
#include "sim/SimBus.h"
#include "tests/support/CliProcess.h"
#include "tests/support/CliSetupFixture.h"
#include "tests/support/HttpRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <unistd.h>

namespace {

// Set in the copy of the test that runs inside the network namespace.
const char* const HTTP_NETNS_MARK = "WEVO_TEST_NETNS";
// Where the test also leaves its screenshot of the page when set (scripts/screenshots uses it).
const char* const HTTP_SHOT_PATH = "WEVO_WEB_VIEW_SHOT";
const QString HTTP_HOSTILE_NAME = QStringLiteral("<img src=x onerror=alert(1)>");

// A WebDriver session of Debian's chromium through chromedriver, both on loopback only.
class CBrowser
{
public:
  // Requests go straight to loopback, even where a proxy is configured for the application or the
  // system.
  CBrowser() { m_manager.setProxy(QNetworkProxy::NoProxy); }
  // The session is deleted while chromedriver can still answer, so that it closes chromium itself;
  // killing the driver first would leave nobody to do that. Without a session id, as after a
  // failed Start, there is nothing to delete.
  ~CBrowser()
  {
    if (!m_strSession.isEmpty())
      Fetch(m_manager, Url(QString()), "DELETE");
    m_driver.kill();
    m_driver.waitForFinished();
  }

  // Must succeed before the other calls, since it sets the port and the session id their URLs are
  // built from. On failure it returns false and strError holds the reason or the driver's own
  // output. Port 0 lets chromedriver pick a free port, which is then read from its start message.
  bool Start(const QString& strProfile, QString& strError)
  {
    m_driver.start(QStringLiteral("chromedriver"), {"--port=0"});
    if (!m_driver.waitForStarted()) {
      strError = QStringLiteral("chromedriver does not start");
      return false;
    }
    static const QRegularExpression started(QStringLiteral(R"(started successfully on port (\d+))"));
    QByteArray out;
    QDeadlineTimer deadline(20000);
    // The message may arrive in pieces, so the match is tried on all output so far, not on the
    // newest chunk.
    while (!deadline.hasExpired() && !started.match(QString::fromUtf8(out)).hasMatch()) {
      m_driver.waitForReadyRead(100);
      out += m_driver.readAllStandardOutput();
    }
    const QRegularExpressionMatch match = started.match(QString::fromUtf8(out));
    if (!match.hasMatch()) {
      strError = QString::fromUtf8(out);
      return false;
    }
    m_nPort = match.captured(1).toUShort();
    // Chromium refuses to start as root with its sandbox on, and the namespace needs root, hence
    // --no-sandbox.
    const QJsonObject options{
        {"binary", "/usr/bin/chromium"},
        {"args", QJsonArray{"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                            "--disable-background-networking", "--disable-sync", "--disable-extensions",
                            "--window-size=1280,860", "--user-data-dir=" + strProfile}},
    };
    const QJsonObject capabilities{
        {"capabilities", QJsonObject{{"alwaysMatch", QJsonObject{{"goog:chromeOptions", options}}}}}};
    // Url() cannot be used here because it puts the session id into the path, and this request is
    // what creates it.
    const CHttpAnswer answer = Post(QStringLiteral("http://127.0.0.1:%1/session").arg(m_nPort), capabilities);
    m_strSession = answer.Json().value("value").toObject().value("sessionId").toString();
    if (m_strSession.isEmpty())
      strError = QString::fromUtf8(answer.body);
    return !m_strSession.isEmpty();
  }

  bool Open(const QUrl& url)
  {
    return Post(Url("/url"), QJsonObject{{"url", url.toString()}}).nStatus == 200;
  }
  // The value a script returns in the page, or an object with "error" when WebDriver refused.
  QJsonValue Run(const QString& strScript)
  {
    // WebDriver runs the script as a function body, so a script must use "return" to hand a value
    // back.
    const QJsonObject reply =
        Post(Url("/execute/sync"), QJsonObject{{"script", strScript}, {"args", QJsonArray{}}}).Json();
    return reply.value("value");
  }
  QByteArray Screenshot()
  {
    const CHttpAnswer answer = Fetch(m_manager, Url("/screenshot"));
    return QByteArray::fromBase64(answer.Json().value("value").toString().toLatin1());
  }

private:
  QUrl Url(const QString& strPath) const
  {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/session/%2%3").arg(m_nPort).arg(m_strSession, strPath));
  }
  CHttpAnswer Post(const QUrl& url, const QJsonObject& body)
  {
    return Fetch(m_manager, url, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact),
                 {{QByteArray("Content-Type"), QByteArray("application/json")}});
  }

  QNetworkAccessManager m_manager;
  QProcess m_driver;
  quint16 m_nPort = 0;
  QString m_strSession;
};

} // namespace

// The web view in a real browser: Debian's chromium, headless, with a profile of its own, in a
// network namespace that has only loopback, so that nothing it probes leaves the machine.
class tst_CliHttpPage : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void showsTheLineLive_data();
  void showsTheLineLive();
};

void tst_CliHttpPage::initTestCase()
{
  if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty())
    QSKIP("chromium and chromium-driver are not installed (scripts/install-deps test)");
  // The inner copy stops here and goes on to the tests; without the mark it would start yet
  // another copy.
  if (qEnvironmentVariableIsSet(HTTP_NETNS_MARK))
    return;
  if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
    QSKIP(
        "a network namespace with only loopback needs root and unshare; the browser is not run outside one");
  // The whole test again, inside a namespace of its own whose only link is loopback.
  QProcess inner;
  inner.setProcessChannelMode(QProcess::ForwardedChannels);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QLatin1String(HTTP_NETNS_MARK), QStringLiteral("1"));
  inner.setProcessEnvironment(environment);
  // A new namespace has its loopback link down, so the shell raises it first. The test's own path
  // becomes $0 and its arguments "$@", and exec makes the exit code that of the test.
  inner.start(QStringLiteral("unshare"),
              QStringList{"--net", "--", "/bin/sh", "-c", "ip link set lo up && exec \"$0\" \"$@\""} +
                  QCoreApplication::arguments());
  QVERIFY(inner.waitForStarted());
  QVERIFY(inner.waitForFinished(300000));
  // Leaves before the outer copy can run the tests itself. A crash of the inner copy counts as 1.
  std::exit(inner.exitStatus() == QProcess::NormalExit ? inner.exitCode() : 1);
}

void tst_CliHttpPage::showsTheLineLive_data()
{
  QTest::addColumn<bool>("database");
  QTest::newRow("records of the run") << false;
  QTest::newRow("records of the database") << true;
}

void tst_CliHttpPage::showsTheLineLive()
{
  QFETCH(bool, database);
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(1));
  QVERIFY(bus.SetLoad(1, 12.5));
  QVERIFY(bus.SetLimits(1, 10.0, 15.0));
  // Only address 1 prints; the later wait for "Hopper [01]" among the records depends on it.
  QVERIFY(bus.QueuePrintout(1));
  QVERIFY(bus.AddIndicator(5));
  QVERIFY(bus.SetLoad(5, 3.25));
  // Address 2 is configured, its name is markup, and nothing answers there.
  CRunSetup setup;
  setup.m_strPort = bus.SlavePath();
  setup.m_nReplyTimeout = 30;
  setup.m_scales = {
      {1, QStringLiteral("Hopper"), 250}, {2, HTTP_HOSTILE_NAME, 250}, {5, QStringLiteral("Dock"), 250}};
  const QString strSetup = dir.filePath(QStringLiteral("plant.rv3"));
  QVERIFY(setup.Write(strSetup));
  // The setting has to be in the file before the run starts from it.
  if (database) {
    const CCliResult set = RunCli({"set", strSetup, "measurement", "quality", "--leader", "Records", "--set",
                                   "database=" + dir.filePath(QStringLiteral("records.sqlite"))});
    QVERIFY2(set.nExit == 0, set.err.constData());
  }
  CHttpRun run;
  QVERIFY2(run.Start(strSetup, {"-q"}), run.Err().constData());

  // Declared after dir and run, so it is destroyed before them: the browser is gone when its
  // profile directory is removed.
  CBrowser browser;
  QString strError;
  QVERIFY2(browser.Start(dir.filePath(QStringLiteral("profile")), strError), qPrintable(strError));
  QVERIFY(browser.Open(run.Url()));

  const QString strTiles = QStringLiteral("return document.getElementById('tiles').innerText");
  // Polled, because the weights reach the page some time after it has loaded.
  QTRY_VERIFY_WITH_TIMEOUT(browser.Run(strTiles).toString().contains(QLatin1String("12.50")), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(
      browser.Run(strTiles).toString().contains(QLatin1String("communication error since")), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(browser.Run(QStringLiteral("return document.getElementById('records').innerText"))
                               .toString()
                               .contains(QLatin1String("Hopper [01]")),
                           20000);
  const QString strSource =
      browser.Run(QStringLiteral("return document.getElementById('recordsSource').textContent")).toString();
  QVERIFY2(strSource.contains(database ? QLatin1String("records database") : QLatin1String("this run")),
           qPrintable(strSource));
  // Live: a new weight reaches the open page without a reload.
  QVERIFY(bus.SetLoad(1, 13.75));
  QTRY_VERIFY_WITH_TIMEOUT(browser.Run(strTiles).toString().contains(QLatin1String("13.75")), 20000);

  // The hostile name is shown as its text and made no element.
  const QJsonArray hostile =
      browser
          .Run(QStringLiteral("const tile = document.querySelector('.tile.commError');"
                              "return [tile ? tile.querySelector('.name').textContent : '', "
                              "document.querySelectorAll('img').length, tile ? tile.dataset.address : '']"))
          .toArray();
  // Had the name been parsed as HTML, textContent would lack the markup and the img count would be
  // 1.
  QCOMPARE(hostile.at(0).toString(), HTTP_HOSTILE_NAME + QStringLiteral(" [02]"));
  // The default of -1 makes a missing value fail; a default of 0 would pass as "no images".
  QCOMPARE(hostile.at(1).toInt(-1), 0);
  QCOMPARE(hostile.at(2).toString(), QStringLiteral("2"));
  // Of addresses 1, 2 and 5, only 2 is absent from the bus.
  QVERIFY(browser.Run(QStringLiteral("return document.getElementById('line').textContent"))
              .toString()
              .contains(QLatin1String("1 of 3 not answering")));

  const QByteArray png = browser.Screenshot();
  // A refused screenshot decodes to no bytes and fails here.
  QVERIFY(png.startsWith("\x89PNG"));
  const QString strShot = qEnvironmentVariable(HTTP_SHOT_PATH);
  // Only the first row writes the file, so the database row does not overwrite it.
  if (!strShot.isEmpty() && !database) {
    QFile shot(strShot);
    QVERIFY(shot.open(QIODevice::WriteOnly));
    QCOMPARE(shot.write(png), png.size());
  }
  // The page is still open in the browser at this point, and the run must nevertheless end with 0.
  QCOMPARE(run.Stop(), 0);
}

QTEST_GUILESS_MAIN(tst_CliHttpPage)
#include "tst_clihttppage.moc"
