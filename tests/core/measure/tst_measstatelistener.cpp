#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/OutputMap.h"
#include "sim/SimBus.h"
#include "tests/support/DocFakes.h"

#include <QtTest>

namespace {

constexpr int WAIT_MS = 15000;
constexpr quint16 LISTEN_LEADER_ID = 7005;

QStringList Patterns()
{
  return TestLeaderPatterns() << QStringLiteral(WEVO_TEST_LEADER_DIR "/listenleader.mlp");
}

QStringList LinesStarting(const CRecordingOutput& output, const QString& strPrefix)
{
  QStringList lines;
  for (const QString& strWrite : output.m_writes) {
    if (strWrite.startsWith(strPrefix))
      lines << strWrite.trimmed();
  }
  return lines;
}

// A document on-line on the simulator's port, with polling views for the configured addresses, a
// listening measurement "listen" and a plain test measurement "plain", each writing to the output
// of its name.
struct CListenFixture
{
  explicit CListenFixture(CSimBus& bus) : doc(Patterns())
  {
    factory.m_bPolls = true;
    doc.SetScaleViewFactory(&factory);
    doc.SetPrompt(&prompt);
    doc.SetDialogs(&dialogs);
    for (const char* pName : {"listen", "plain"}) {
      auto* pOutput = new CRecordingOutput(QString::fromLatin1(pName));
      doc.GetOutputs().Add(pOutput);
      (pOutput->m_strName == QLatin1String("listen") ? pListenOut : pPlainOut) = pOutput;
    }
    const QString strPort = bus.SlavePath();
    dialogs.m_fnSheet = [strPort](int, CSerialPageValues& values) {
      values.m_strPortName = strPort;
      values.m_bGoOnline = true;
      return true;
    };
  }
  bool Start(const QList<int>& addresses)
  {
    for (int nAddress : addresses) {
      CScale* pScale = doc.GetScale(nAddress);
      pScale->m_nFlags = SCALE_CONFIGURED;
      pScale->m_nRefreshMs = 100;
    }
    for (auto [pName, nId] : {std::pair{"listen", LISTEN_LEADER_ID}, std::pair{"plain", TEST_LEADER_ID}}) {
      CMeasurement* pMeasurement = doc.GetLeaders().CreateInstance(nId);
      if (!pMeasurement)
        return false;
      pMeasurement->m_strName = QString::fromLatin1(pName);
      doc.GetMeasurements().Add(pMeasurement);
    }
    return doc.OnNewDocument() && doc.GetLine().IsOnline();
  }

  CFakeViewFactory factory;
  CRecordingPrompt prompt;
  CFakeDialogs dialogs;
  CRecordingOutput* pListenOut = nullptr;
  CRecordingOutput* pPlainOut = nullptr;
  CWevoDoc doc;
};

} // namespace

class tst_MeasStateListener : public QObject
{
  Q_OBJECT

private slots:
  void statusAndLimitsOfTheirAddress();
  void commErrorOncePerChange();
};

void tst_MeasStateListener::statusAndLimitsOfTheirAddress()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : {5, 9})
    QVERIFY(bus.AddIndicator(nAddress));
  QVERIFY(bus.SetLoad(5, 12.34));
  QVERIFY(bus.SetLimits(5, 10, 20));
  QVERIFY(bus.SetLoad(9, 3.5));
  CListenFixture f(bus);
  QVERIFY(f.Start({5, 9}));

  // Each indicator's own display and lamps arrive under its own address.
  QTRY_VERIFY_WITH_TIMEOUT(!LinesStarting(*f.pListenOut, QStringLiteral("status|5|")).isEmpty() &&
                               !LinesStarting(*f.pListenOut, QStringLiteral("status|9|")).isEmpty(),
                           WAIT_MS);
  const QString strStatus5 = LinesStarting(*f.pListenOut, QStringLiteral("status|5|")).first();
  QVERIFY2(strStatus5.startsWith(QStringLiteral("status|5|12.34|")), qPrintable(strStatus5));
  // Stable, gross, in kg, between the limits: accept and kg lit, nothing else.
  QCOMPARE(strStatus5.section(QLatin1Char('|'), 3, 3), QStringLiteral("AK"));
  QCOMPARE(strStatus5.section(QLatin1Char('|'), 4, 4), QStringLiteral("1"));
  const QString strStatus9 = LinesStarting(*f.pListenOut, QStringLiteral("status|9|")).first();
  QVERIFY2(strStatus9.startsWith(QStringLiteral("status|9|3.50|")), qPrintable(strStatus9));

  QTRY_VERIFY_WITH_TIMEOUT(!LinesStarting(*f.pListenOut, QStringLiteral("limits|5|")).isEmpty(), WAIT_MS);
  QCOMPARE(LinesStarting(*f.pListenOut, QStringLiteral("limits|5|")).first(),
           QStringLiteral("limits|5|10|20|0|2"));

  // A change on the indicator reaches the listener with the next status reply.
  QVERIFY(bus.SetLoad(5, 25));
  QTRY_VERIFY_WITH_TIMEOUT(!LinesStarting(*f.pListenOut, QStringLiteral("status|5|25.00|")).isEmpty(),
                           WAIT_MS);
  QVERIFY2(LinesStarting(*f.pListenOut, QStringLiteral("status|5|25.00|"))
               .first()
               .contains(QStringLiteral("|oK|")),
           qPrintable(LinesStarting(*f.pListenOut, QStringLiteral("status|5|25.00|")).first()));

  // Working indicators report no communication error, and a leader without the listener gets
  // readings only.
  QVERIFY(LinesStarting(*f.pListenOut, QStringLiteral("commerror|")).isEmpty());
  QVERIFY(f.pPlainOut->m_writes.isEmpty());
  QVERIFY(bus.QueuePrintout(5));
  QTRY_VERIFY_WITH_TIMEOUT(!f.pPlainOut->m_writes.isEmpty(), WAIT_MS);
  QVERIFY2(f.pPlainOut->m_writes.first().startsWith(QStringLiteral("5||25")),
           qPrintable(f.pPlainOut->m_writes.first()));
}

void tst_MeasStateListener::commErrorOncePerChange()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(5));
  CListenFixture f(bus);
  QVERIFY(f.Start({5, 7}));

  // The silent address: one report however often it fails, and no status or limits of its own.
  QTRY_VERIFY_WITH_TIMEOUT(!LinesStarting(*f.pListenOut, QStringLiteral("commerror|7|1|")).isEmpty(),
                           WAIT_MS);
  const int nFirst = bus.RequestCount();
  QTRY_VERIFY_WITH_TIMEOUT(bus.RequestCount() > nFirst + 12, WAIT_MS);
  QCOMPARE(LinesStarting(*f.pListenOut, QStringLiteral("commerror|7|")), QStringList{"commerror|7|1|never"});
  QVERIFY(LinesStarting(*f.pListenOut, QStringLiteral("status|7|")).isEmpty());
  QVERIFY(LinesStarting(*f.pListenOut, QStringLiteral("limits|7|")).isEmpty());

  // It answers: one recovery, carrying the time of the reply that decoded.
  QVERIFY(bus.AddIndicator(7));
  QTRY_VERIFY_WITH_TIMEOUT(!LinesStarting(*f.pListenOut, QStringLiteral("commerror|7|0|")).isEmpty(),
                           WAIT_MS);
  const QDateTime recovered = QDateTime::fromString(
      LinesStarting(*f.pListenOut, QStringLiteral("commerror|7|0|")).first().section(QLatin1Char('|'), 3),
      Qt::ISODateWithMs);
  QVERIFY(recovered.isValid());
  QTRY_VERIFY_WITH_TIMEOUT(!LinesStarting(*f.pListenOut, QStringLiteral("status|7|")).isEmpty(), WAIT_MS);

  // A working one goes silent: its error names when it last answered.
  QTRY_VERIFY_WITH_TIMEOUT(!LinesStarting(*f.pListenOut, QStringLiteral("status|5|")).isEmpty(), WAIT_MS);
  const QDateTime beforeSilence = QDateTime::currentDateTimeUtc();
  CSimFaults silent;
  silent.m_bSilent = true;
  QVERIFY(bus.SetFaults(5, silent));
  QTRY_VERIFY_WITH_TIMEOUT(!LinesStarting(*f.pListenOut, QStringLiteral("commerror|5|1|")).isEmpty(),
                           WAIT_MS);
  const QStringList errors5 = LinesStarting(*f.pListenOut, QStringLiteral("commerror|5|"));
  QCOMPARE(errors5.size(), 1);
  const QDateTime lastGood =
      QDateTime::fromString(errors5.first().section(QLatin1Char('|'), 3), Qt::ISODateWithMs);
  QVERIFY2(lastGood.isValid(), qPrintable(errors5.first()));
  // The exchange in flight when it fell silent may still have been answered.
  QVERIFY(lastGood <= QDateTime::currentDateTimeUtc());
  QVERIFY(lastGood.secsTo(beforeSilence) < 5);
}

QTEST_GUILESS_MAIN(tst_MeasStateListener)
#include "tst_measstatelistener.moc"
