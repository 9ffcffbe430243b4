/*
 * Checks that a running program takes over the files of later starts. The first test keeps an
 * application in this process and launches the real executable beside it, which must pass its file
 * on and exit with code 0. The second covers a socket name still occupied by a leftover file. Both
 * put the socket in a temporary folder.
 */
#include "gui/app/InstanceServer.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/app/WevoApp.h"
#include "tests/gui/GuiTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int WAIT_MS = 30000;
}

class tst_Instance : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(IsolateUserSettings()); }

  void secondStartHandsItsFileOver()
  {
    // A runtime folder of the test's own: the program's socket lies there, away from other runs.
    QTemporaryDir runtime;
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("handed.rv3"));
    QVERIFY(WriteSetup(strPath));
    CRecordingPrompt prompt;
    CWevoApp app(&prompt);
    // Has to be the name the second process arrives at from XDG_RUNTIME_DIR below, or the two
    // never meet.
    app.SetInstanceName(runtime.filePath(QStringLiteral("wevo-instance")));
    QCOMPARE(app.InitInstance({QStringLiteral("wevo"), QStringLiteral("--no-splash")}), std::nullopt);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QStringLiteral(WEVO_BIN_DIR "/wevo"), {QStringLiteral("--no-splash"), strPath});
    // Waiting on the spy keeps this process's event loop running, which the first application
    // needs to answer; QProcess::waitForFinished would block it.
    QVERIFY(finished.wait(WAIT_MS));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    const CTerminalTemplate& docs = app.GetMainFrame()->GetTerminalTemplate();
    // The second process may exit before the document is open here, hence the retry.
    QTRY_COMPARE_WITH_TIMEOUT(docs.GetDocuments().size(), 1, WAIT_MS);
    QCOMPARE(docs.GetDocuments().first()->GetPathName(), strPath);
    QVERIFY(prompt.m_texts.isEmpty());
  }

  void socketLeftByACrashIsTakenOver()
  {
    QTemporaryDir runtime;
    const QString strName = runtime.filePath(QStringLiteral("wevo-instance"));
    {
      QFile stale(strName);
      QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    // Nobody listens behind the plain file, so the hand-over fails, yet the file must not stop
    // Listen() below.
    QVERIFY(!CInstanceServer::HandOver(strName, QStringLiteral("/nowhere.rv3")));
    CInstanceServer server(strName);
    QVERIFY(server.Listen());
  }
};

QTEST_MAIN(tst_Instance)
#include "tst_instance.moc"
