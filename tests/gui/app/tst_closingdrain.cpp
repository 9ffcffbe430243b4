#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/app/WevoApp.h"
#include "gui/line/TerminalFrame.h"
#include "sim/SimBus.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/DrainSetup.h"
#include "tests/support/SimBusStart.h"

#include <QFile>
#include <QMdiArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

constexpr int WAIT_MS = 15000;
const QStringList LEADERS{QStringLiteral(WEVO_BIN_DIR "/weighing-log.mlp")};

// A set-up stored on-line on strPort: indicator 5 "Silo", and the Weighing log writing its
// printouts to strLogPath.
bool WriteLoggingSetup(const QString& strPath, const QString& strPort, const QString& strLogPath)
{
  CWevoDoc doc(LEADERS);
  CIndicatorLine& line = doc.GetLine();
  if (!line.SetPortName(strPort) || !line.SetReplyTimeout(CDrainSetup::REPLY_TIMEOUT_MS) || !line.OpenPort())
    return false;
  return CDrainSetup::Fill(doc, strLogPath) && doc.OnSaveDocument(strPath);
}

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// However a window closes a document, a printout the indicator has already answered reaches the
// measurements first.
class tst_ClosingDrain : public QObject
{
  Q_OBJECT

private slots:
  // The program's settings that the signal test gives stay in this process, away from other tests.
  void initTestCase() { QVERIFY(IsolateUserSettings()); }
  void signalClosesWithoutAsking_data();
  void signalClosesWithoutAsking();

  void answeredPrintoutIsLogged_data()
  {
    QTest::addColumn<QString>("how");
    QTest::newRow("terminal closed") << "terminal";
    QTest::newRow("File Close") << "file";
    QTest::newRow("quit") << "quit";
  }
  void answeredPrintoutIsLogged()
  {
    QFETCH(QString, how);
    CSimBus bus;
    QVERIFY(CSimBusStart::Start(bus, 5, 7.25, false));
    QTemporaryDir dir;
    const QString strSetup = dir.filePath(QStringLiteral("drain.rv3"));
    const QString strLog = dir.filePath(QStringLiteral("weighing.log"));
    QVERIFY(WriteLoggingSetup(strSetup, bus.SlavePath(), strLog));

    CRecordingPrompt prompt;
    CMainFrame frame(LEADERS, &prompt);
    frame.show();
    CWevoDoc* pDoc = frame.GetTerminalTemplate().OpenDocumentFile(strSetup);
    QVERIFY(pDoc);
    QVERIFY(pDoc->GetLine().IsOnline());

    // The indicator answers the next printout query, the panel's or this one; the line is still
    // waiting out its reply time.
    QVERIFY(bus.QueuePrintout(5));
    const int nSeen = bus.RequestCount();
    pDoc->PollScale(5);
    const auto printoutAnswered = [&bus](int nFrom) {
      for (int n = nFrom;; ++n) {
        const std::optional<CSimRequest> request = bus.WaitForRequest(n, WAIT_MS);
        if (!request || request->m_command == "Y")
          return request && !request->m_reply.isEmpty();
      }
    };
    QVERIFY(printoutAnswered(nSeen));

    if (how == QLatin1String("terminal"))
      frame.GetTerminalTemplate().GetTerminalFrame(pDoc)->close();
    else if (how == QLatin1String("file"))
      frame.OnFileClose();
    else
      QVERIFY(frame.close());
    QTRY_VERIFY_WITH_TIMEOUT(frame.GetTerminalTemplate().GetDocuments().isEmpty(), WAIT_MS);

    const QByteArray log = ReadAll(strLog);
    QCOMPARE(log.count('\n'), 1);
    QVERIFY2(log.contains("Silo") && log.contains("7.25"), log.constData());
    QVERIFY(prompt.m_texts.isEmpty());
  }
};

// A signal that ends the program closes every document as quitting does, without a question: the
// answered printout is logged, the file stays as saved and its unsaved changes go to a copy beside it.
void tst_ClosingDrain::signalClosesWithoutAsking_data()
{
  QTest::addColumn<int>("nSignal");
  QTest::newRow("SIGTERM") << int(SIGTERM);
  QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_ClosingDrain::signalClosesWithoutAsking()
{
  QFETCH(int, nSignal);
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(5));
  QVERIFY(bus.SetLoad(5, 7.25));
  QTemporaryDir dir;
  const QString strSetup = dir.filePath(QStringLiteral("drain.rv3"));
  const QString strLog = dir.filePath(QStringLiteral("weighing.log"));
  QVERIFY(WriteLoggingSetup(strSetup, bus.SlavePath(), strLog));
  const QByteArray saved = ReadAll(strSetup);
  // The program finds the shipped Weighing log where the build keeps it.
  QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
  settings.setValue(QStringLiteral("BaseDir"), QStringLiteral(WEVO_BIN_DIR));
  settings.setValue(QStringLiteral("Plugins/MeasLeaderFilter"), QStringLiteral("weighing-log.mlp"));
  settings.sync();

  CRecordingPrompt prompt;
  CWevoApp app(&prompt);
  app.SetInstanceName(dir.filePath(QStringLiteral("instance")));
  QCOMPARE(app.InitInstance({QStringLiteral("wevo"), QStringLiteral("--no-splash"), strSetup}), std::nullopt);
  CTerminalTemplate& docs = app.GetMainFrame()->GetTerminalTemplate();
  QCOMPARE(docs.GetDocuments().size(), 1);
  CWevoDoc* pDoc = docs.GetDocuments().first();
  QVERIFY(pDoc->GetLine().IsOnline());
  pDoc->GetScale(5)->m_strName = QStringLiteral("Silo, renamed");
  pDoc->SetModifiedFlag(true);

  QVERIFY(bus.QueuePrintout(5));
  const int nSeen = bus.RequestCount();
  pDoc->PollScale(5);
  for (int n = nSeen;; ++n) {
    const std::optional<CSimRequest> request = bus.WaitForRequest(n, WAIT_MS);
    QVERIFY(request);
    if (request->m_command == "Y") {
      QVERIFY(!request->m_reply.isEmpty());
      break;
    }
  }
  QCOMPARE(::raise(nSignal), 0);
  QTRY_VERIFY_WITH_TIMEOUT(docs.GetDocuments().isEmpty(), WAIT_MS);

  const QByteArray log = ReadAll(strLog);
  QCOMPARE(log.count('\n'), 1);
  QVERIFY2(log.contains("7.25"), log.constData());
  QVERIFY(prompt.m_texts.isEmpty());
  QCOMPARE(ReadAll(strSetup), saved);
  CWevoDoc recovered(LEADERS);
  QVERIFY(recovered.OnOpenDocument(dir.filePath(QStringLiteral("drain.recovered.rv3"))));
  QCOMPARE(recovered.GetScale(5)->m_strName, QStringLiteral("Silo, renamed"));
  recovered.OnCloseDocument();
}

QTEST_MAIN(tst_ClosingDrain)
#include "tst_closingdrain.moc"
