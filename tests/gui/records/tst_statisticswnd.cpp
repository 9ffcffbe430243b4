/*
 * Runs the Statistics window against a live SQLite file. The set-up writes 40 packages of lot L1
 * for indicator 5 and two rows that must not count, opens the window and keeps it for the tests
 * that follow. Those share the database and depend on their order: 40 rows in the first, 42 after
 * followsNewRecords, the same 42 in the exports, then the empty lot L2. New rows go straight into
 * the database, and the window is left to notice them by itself.
 */
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/records/WeighingRecord.h"
#include "gui/records/HistogramChart.h"
#include "gui/records/StatisticsFigures.h"
#include "gui/records/StatisticsModel.h"
#include "gui/records/StatisticsWnd.h"
#include "gui/records/TrendChart.h"
#include "records/RecordDatabase.h"
#include "tests/gui/ModalScript.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fields go in first, since Format and ToKg take no arguments and work from what the value
// already holds.
CWeightValue Grams(double dValue)
{
  CWeightValue value;
  value.m_dValue = dValue;
  value.m_nUnit = WEIGHT_UNIT_G;
  value.m_nDecimals = 1;
  value.m_bValid = 1;
  value.Format();
  value.ToKg();
  return value;
}

// The first nets of lot L1: 38 around 502 g and two below T1 (485 g for 500 g), 5 % of 40, so the
// second rule fails.
QList<double> LotNets()
{
  // (i * 7) % 11 runs through 0, 7, 3, 10, 6 and so on, which spreads the nets over 497 to 507 g.
  // With the two light ones the mean of the 40 is about 501.04 g, still above 500, so the mean
  // rule passes while the second fails.
  QList<double> nets;
  for (int i = 0; i < 38; ++i)
    nets << 497.0 + (i * 7) % 11;
  nets << 484.0 << 480.5;
  return nets;
}

// Runs a program to its end; its standard output, or an empty text when it could not run.
QByteArray Output(const QString& strProgram, const QStringList& args)
{
  QProcess process;
  process.start(strProgram, args);
  if (!process.waitForFinished(30000) || process.exitCode() != 0)
    return QByteArray();
  return process.readAllStandardOutput();
}

} // namespace

// The Statistics window over a document whose Records measurement writes to an SQLite file.
class TestStatisticsWnd : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void cleanupTestCase();
  void showsTheLotWithItsFigures();
  void followsNewRecords();
  void exportsCsvAndReport();
  void startsANewLot();
  void messageStaysAboveEveryWindow();
  void histogramClasses_data();
  void histogramClasses();

private:
  void Insert(int nAddress, double dNet, const QString& strLot);

  // Declared before m_db and so destroyed after it: the database object is gone before its folder
  // is removed.
  QTemporaryDir m_dir;
  std::unique_ptr<CWevoDoc> m_pDoc;
  CMeasurement* m_pRecords = nullptr;
  CStatisticsWnd* m_pWnd = nullptr;
  CRecordDatabase m_db;
  qint64 m_nNextMs = 0;
  qint64 m_nSequence = 0;
};

void TestStatisticsWnd::initTestCase()
{
  QVERIFY(m_dir.isValid());
  m_pDoc = std::make_unique<CWevoDoc>(QStringList{QStringLiteral(WEVO_BIN_DIR "/*.mlp")});
  for (const auto& [nAddress, strName] : {std::pair{5, "Filler"}, std::pair{12, "Bagger"}}) {
    CScale* pScale = m_pDoc->GetScale(nAddress);
    pScale->m_nFlags = SCALE_CONFIGURED;
    pScale->m_strName = QString::fromLatin1(strName);
  }
  m_pRecords = m_pDoc->GetLeaders().CreateInstance(STATS_RECORDS_LEADER_ID);
  QVERIFY(m_pRecords);
  m_pRecords->m_strName = QStringLiteral("quality");
  auto* pSettings = dynamic_cast<CMeasSettings*>(m_pRecords);
  const QString strDatabase = m_dir.filePath(QStringLiteral("line.sqlite"));
  QString strError;
  // Database, lot and nominal are set before the measurement joins the document. The nominal
  // covers address 05 alone, which leaves indicator 12 without rules.
  QVERIFY(pSettings->SetSetting(QStringLiteral("database"), strDatabase, strError));
  QVERIFY(pSettings->SetSetting(QStringLiteral("lot"), QStringLiteral("L1"), strError));
  QVERIFY(pSettings->SetSetting(QStringLiteral("nominal"), QStringLiteral("05=500 g"), strError));
  m_pDoc->GetMeasurements().Add(m_pRecords);

  QVERIFY2(m_db.Open(strDatabase, strError), qPrintable(strError));
  // An hour back, and Insert adds a minute per record: the 47 records of the whole run reach 47
  // minutes, so none lies in the future.
  m_nNextMs = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
  for (double dNet : LotNets())
    Insert(5, dNet, QStringLiteral("L1"));
  // One row of another indicator in the same lot, and one of another lot on the same indicator:
  // either would make the count 41 if it were mixed in.
  Insert(12, 1000, QStringLiteral("L1"));
  Insert(5, 300, QStringLiteral("L0"));

  m_pWnd = CStatisticsWnd::ShowFor(m_pDoc.get(), 5, nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(m_pWnd));
}

void TestStatisticsWnd::cleanupTestCase()
{
  // After the reset m_pWnd serves as an address to compare and is not dereferenced, as the window
  // may be gone already.
  m_pDoc.reset();
  // The window goes with its document.
  QTRY_VERIFY(QApplication::topLevelWidgets().indexOf(m_pWnd) < 0);
}

// Writes one package through the test's own database object, past the measurement. Gross is the
// net plus a tare of 25 g, and the limits of 490 and 510 g decide the verdict, so 484 g lies under
// the lower one. The running sequence number is part of the id, which keeps the ids apart.
void TestStatisticsWnd::Insert(int nAddress, double dNet, const QString& strLot)
{
  CWeighingRecord record;
  record.m_strSetupId = QStringLiteral("test");
  record.m_nSequence = ++m_nSequence;
  record.m_strId = QStringLiteral("test:1:%1").arg(m_nSequence);
  m_nNextMs += 60000;
  record.m_nTimeMs = m_nNextMs;
  record.m_nAddress = nAddress;
  record.m_strScale = QStringLiteral("Filler");
  record.m_gross = Grams(dNet + 25);
  record.m_tare = Grams(25);
  record.m_net = Grams(dNet);
  record.m_lower = Grams(490);
  record.m_upper = Grams(510);
  record.m_nVerdict = CWeighingRecord::Verdict(record.m_net, record.m_lower, record.m_upper);
  record.m_strLot = strLot;
  QString strError;
  QVERIFY2(m_db.Insert(record, strError), qPrintable(strError));
}

void TestStatisticsWnd::showsTheLotWithItsFigures()
{
  // The lot new records go to is the one shown first.
  auto* pLot = m_pWnd->findChild<QComboBox*>(QStringLiteral("comboLot"));
  QCOMPARE(pLot->currentText(), QStringLiteral("L1"));
  QCOMPARE(pLot->count(), 3);
  // A reference, so the checks after SelectAddress below read what the window holds by then.
  const CStatisticsModel& model = m_pWnd->GetModel();
  QCOMPARE(model.GetRows().size(), size_t(40));
  QCOMPARE(m_pWnd->findChild<CTrendChart*>()->GetPointCount(), 40);
  const QList<int> counts = m_pWnd->findChild<CHistogramChart*>()->GetCounts();
  QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0), 40);
  // The root of 40 is about 6.3, rounded up to 7 classes.
  QCOMPARE(counts.size(), CHistogramChart::ClassCount(40));
  // The two light packages, 480.5 and 484 g, share the lowest class.
  QCOMPARE(counts.first(), 2);

  // Two of 40 below T1 fail the second rule; the others pass; the failing one stands in red.
  const CRecordStatistics& stats = model.GetStatistics();
  QCOMPARE(stats.m_nBelowT1, 2);
  QVERIFY(!stats.m_bT1Pass);
  QVERIFY(stats.m_bMeanPass);
  QVERIFY(stats.m_bT2Pass);
  QCOMPARE(stats.m_nUnder, 2);
  const QList<CFigureLine> lines = m_pWnd->findChild<CStatisticsFigures*>()->GetLines();
  QList<QString> failing;
  for (const CFigureLine& line : lines) {
    if (line.m_bFailing)
      failing << line.m_strLabel;
  }
  QCOMPARE(failing, QList<QString>{QStringLiteral("At most 2.5 % below T1:")});
  for (QLabel* pLabel : m_pWnd->findChild<CStatisticsFigures*>()->findChildren<QLabel*>()) {
    if (pLabel->text() == failing.first())
      QVERIFY(pLabel->styleSheet().contains(QLatin1String("rgb(200, 0, 0)")));
  }

  const QString strShot = QStringLiteral(WEVO_BIN_DIR "/../tests/statistics-window.png");
  QVERIFY(m_pWnd->grab().save(strShot));

  // The other indicator has no nominal quantity: figures without rules.
  m_pWnd->SelectAddress(12);
  QCOMPARE(model.GetRows().size(), size_t(1));
  QVERIFY(!model.GetNominal());
  // Back to indicator 5, which the tests after this one expect to be shown.
  m_pWnd->SelectAddress(5);
  QCOMPARE(model.GetRows().size(), size_t(40));
}

// Of the four new rows two match both lot and indicator, so 40 become 42. 460 g falls below T2,
// which 480.5 g did not, and the rule on T2 fails from here on. The window gets no call to reload,
// hence the wait.
void TestStatisticsWnd::followsNewRecords()
{
  Insert(5, 501, QStringLiteral("L1"));
  Insert(5, 460, QStringLiteral("L1"));
  // A row of another lot or another indicator does not count.
  Insert(5, 501, QStringLiteral("L0"));
  Insert(12, 501, QStringLiteral("L1"));
  QTRY_COMPARE(m_pWnd->findChild<CTrendChart*>()->GetPointCount(), 42);
  QCOMPARE(m_pWnd->GetModel().GetStatistics().m_nBelowT2, 1);
  QVERIFY(!m_pWnd->GetModel().GetStatistics().m_bT2Pass);
}

void TestStatisticsWnd::exportsCsvAndReport()
{
  const QString strCsv = m_dir.filePath(QStringLiteral("lot.csv"));
  QString strError;
  QVERIFY2(m_pWnd->ExportCsv(strCsv, strError), qPrintable(strError));
  QFile csv(strCsv);
  QVERIFY(csv.open(QIODevice::ReadOnly));
  // trimmed() keeps a line end after the last row from counting as one more, empty line.
  const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
  QCOMPARE(lines.size(), 1 + 42);
  QVERIFY(lines.first().startsWith("id,time,"));
  // Element 0 is the header, so element 40 is the fortieth record, the last of LotNets with 480.5
  // g.
  QVERIFY(lines[40].contains(",480.5,g,"));

  const QString strPdf = m_dir.filePath(QStringLiteral("lot.pdf"));
  QVERIFY2(m_pWnd->ExportPdf(strPdf, strError), qPrintable(strError));
  QFile pdf(strPdf);
  QVERIFY(pdf.open(QIODevice::ReadOnly));
  QVERIFY(pdf.read(5) == "%PDF-");
  const QString strInfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
  const QString strText = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  // The CSV and the start of the PDF have been checked by here; the tools are needed for the text
  // of the report alone.
  if (strInfo.isEmpty() || strText.isEmpty())
    QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the report back");
  QVERIFY(Output(strInfo, {strPdf}).contains("Pages:           1\n"));
  const QString strContent =
      QString::fromUtf8(Output(strText, {QStringLiteral("-layout"), strPdf, QStringLiteral("-")}));
  for (const char* pszText : {"Lot report", "05 Filler", "L1", "Mean not below Qn:",
                              "At most 2.5 % below T1:", "None below T2:", "FAILS", "Printed:"})
    QVERIFY2(strContent.contains(QLatin1String(pszText)), pszText);
}

void TestStatisticsWnd::startsANewLot()
{
  // Cleared first, so that the flag found set below comes from starting the lot.
  m_pDoc->SetModifiedFlag(false);
  QVERIFY(m_pWnd->StartLot(QStringLiteral("L2")));
  QCOMPARE(dynamic_cast<CMeasSettings*>(m_pRecords)->GetSetting(QStringLiteral("lot")), QStringLiteral("L2"));
  QVERIFY(m_pDoc->IsModified());
  QCOMPARE(m_pWnd->findChild<QComboBox*>(QStringLiteral("comboLot"))->currentText(), QStringLiteral("L2"));
  // The new lot is shown at once and empty; the wait further down is for the row inserted next.
  QCOMPARE(m_pWnd->GetModel().GetRows().size(), size_t(0));
  Insert(5, 499, QStringLiteral("L2"));
  QTRY_COMPARE(m_pWnd->GetModel().GetRows().size(), size_t(1));
}

void TestStatisticsWnd::messageStaysAboveEveryWindow()
{
  // A document without a Records measurement has no lot to start.
  CWevoDoc doc(QStringList{});
  doc.GetScale(3)->m_nFlags = SCALE_CONFIGURED;
  CStatisticsWnd* pWnd = CStatisticsWnd::ShowFor(&doc, 3, nullptr);
  CModalScript script;
  Qt::WindowFlags flags;
  // The flags and the text are copied out before the click, which ends the box. This step puts the
  // text into m_messages itself, and the count of 1 below relies on that.
  script.Then<QMessageBox>([&](QMessageBox* pBox) {
    flags = pBox->windowFlags();
    script.m_messages << pBox->text();
    pBox->button(QMessageBox::Ok)->click();
  });
  pWnd->findChild<QPushButton*>(QStringLiteral("buttonNewLot"))->click();
  QVERIFY(script.IsDone());
  QCOMPARE(script.m_messages.size(), 1);
  QVERIFY2(flags & Qt::WindowStaysOnTopHint, qPrintable(script.m_messages.first()));
}

void TestStatisticsWnd::histogramClasses_data()
{
  QTest::addColumn<int>("values");
  QTest::addColumn<int>("classes");
  // The square root rounded up, held between 5 and 20: the root of 3 would give 2 classes, the
  // root of 10000 would give 100.
  QTest::newRow("few") << 3 << 5;
  QTest::newRow("square root") << 64 << 8;
  QTest::newRow("rounded up") << 65 << 9;
  QTest::newRow("many") << 10000 << 20;
}

void TestStatisticsWnd::histogramClasses()
{
  QFETCH(int, values);
  QFETCH(int, classes);
  QCOMPARE(CHistogramChart::ClassCount(values), classes);
}

QTEST_MAIN(TestStatisticsWnd)
#include "tst_statisticswnd.moc"
