#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "sim/SimBus.h"
#include "tests/support/DocFakes.h"
#include "tests/support/DrainSetup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int WAIT_MS = 15000;

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An on-line document with the "Weighing log" writing indicator 5's printouts to a file.
struct CDrainFixture
{
  CDrainFixture() : doc({QStringLiteral(WEVO_BIN_DIR "/weighing-log.mlp")})
  {
    doc.SetScaleViewFactory(&factory);
    doc.SetPrompt(&prompt);
    doc.SetDialogs(&dialogs);
    strLogPath = dir.filePath(QStringLiteral("weighing.log"));
  }

  bool Start()
  {
    if (!dir.isValid() || !bus.OpenPty() || !bus.AddIndicator(5) || !bus.SetLoad(5, 7.25))
      return false;
    const QString strPort = bus.SlavePath();
    dialogs.m_fnSheet = [strPort](int, CSerialPageValues& values) {
      values.m_strPortName = strPort;
      values.m_nReplyTimeout = CDrainSetup::REPLY_TIMEOUT_MS;
      values.m_bGoOnline = true;
      return true;
    };
    if (!doc.OnNewDocument() || !doc.GetLine().IsOnline())
      return false;
    return CDrainSetup::Fill(doc, strLogPath);
  }

  // Queues a poll round of 5 and returns once the indicator has answered its printout query,
  // which leaves the line waiting out its reply timeout with the record in its receive buffer.
  bool PrintoutAnswered()
  {
    if (!bus.QueuePrintout(5))
      return false;
    const int nSeen = bus.RequestCount();
    doc.PollScale(5);
    const std::optional<CSimRequest> request = bus.WaitForRequest(nSeen, WAIT_MS);
    return request && request->m_command == "Y" && !request->m_reply.isEmpty();
  }

  // The commands that reached indicator 5.
  QList<QByteArray> Commands() const
  {
    QList<QByteArray> commands;
    for (const CSimRequest& request : bus.Requests())
      commands << request.m_command;
    return commands;
  }

  QTemporaryDir dir;
  QString strLogPath;
  CSimBus bus;
  CFakeViewFactory factory;
  CRecordingPrompt prompt;
  CFakeDialogs dialogs;
  CWevoDoc doc;
};

} // namespace

class tst_DocDrain : public QObject
{
  Q_OBJECT

private slots:
  void printoutInFlightReachesTheLog_data();
  void printoutInFlightReachesTheLog();
};

void tst_DocDrain::printoutInFlightReachesTheLog_data()
{
  QTest::addColumn<bool>("closing");
  QTest::newRow("Settings opens") << false;
  QTest::newRow("document closes") << true;
}

void tst_DocDrain::printoutInFlightReachesTheLog()
{
  QFETCH(bool, closing);
  CDrainFixture f;
  QVERIFY(f.Start());
  QVERIFY(f.PrintoutAnswered());

  QByteArray logWhileOffline;
  if (closing) {
    f.doc.OnCloseDocument();
    logWhileOffline = ReadAll(f.strLogPath);
  } else {
    f.dialogs.m_fnSheet = [&f, &logWhileOffline](int, CSerialPageValues&) {
      logWhileOffline = ReadAll(f.strLogPath);
      return false;
    };
    QCOMPARE(f.doc.OnSettings(), int(DOC_SETTINGS_CANCELLED));
  }

  // The record was written before the line went off-line, once.
  QCOMPARE(logWhileOffline.count('\n'), 1);
  QVERIFY2(logWhileOffline.contains("Silo") && logWhileOffline.contains("7.25"), logWhileOffline.constData());
  // The exchange ended normally, and the status and limits queries queued behind it never went out.
  QCOMPARE(f.doc.GetScale(5)->m_bCommError, 0);
  QCOMPARE(f.Commands(), QList<QByteArray>{"Y"});
  QVERIFY(f.prompt.m_calls.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DocDrain)
#include "tst_docdrain.moc"
