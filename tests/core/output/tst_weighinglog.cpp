#include "core/doc/Archive.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/ReplyDecoder.h"
#include "core/measure/MeasLeaderContract.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "core/weight/WeightValue.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QLibrary>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString WLOG_MODULE = QStringLiteral(WEVO_BIN_DIR "/weighing-log.mlp");

// A document stand-in: records every write and knows only the outputs it was given.
class CRecordingHost : public CMeasLeaderHost
{
public:
  int GetFirstAddress() const override { return 1; }
  int GetLastAddress() const override { return 99; }
  QString GetScaleName(int) const override { return QString(); }
  int GetOutputNames(QStringList& list) const override
  {
    list = m_outputs;
    return 0;
  }
  int WriteOutput(const QString& strOutputName, const char* pData, quint32 nLength) override
  {
    // QStringList::contains compares case-sensitively, so "log" is not found when the host knows
    // "Log". aMissingOutputFailsQuietly depends on this.
    if (!m_outputs.contains(strOutputName))
      return -1;
    // The bytes are copied with their explicit length, so the record stays readable after the
    // caller's buffer is gone, and a zero byte would not cut it short.
    m_writes.append({strOutputName, QByteArray(pData, nLength)});
    return 0;
  }
  void SetModified() override {}
  int SendLimits(int, const CWeightValue*, const CWeightValue*, const CWeightValue*) override { return 0; }

  QStringList m_outputs;
  QList<std::pair<QString, QByteArray>> m_writes;
};

// Builds a reading from indicator text. Empty text leaves the value as constructed, which stands
// for a weight missing from the record.
CWeightValue Printed(const QByteArray& text)
{
  CWeightValue value;
  if (!text.isEmpty())
    ParseWeightText(value, text);
  return value;
}

// The stored settings of a weighing-log measurement, as its Serialize reads them.
QByteArray Settings(const QString& strName, const QString& strOutput, const QString& strSeparator)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CArchive ar(&buffer, ARCHIVE_STORE);
  ar << strName << strOutput << strSeparator;
  return buffer.data();
}

void Load(CMeasurement& measurement, const QByteArray& bytes)
{
  QBuffer buffer;
  // QBuffer ignores setData while it is open, so the bytes must be set before open.
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  measurement.Serialize(ar);
}

QByteArray Store(CMeasurement& measurement)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CArchive ar(&buffer, ARCHIVE_STORE);
  measurement.Serialize(ar);
  return buffer.data();
}

// Splits a written line into its time stamp, checked against the moments around the write, and the
// rest after the first separator.
QByteArray AfterTimeStamp(const QByteArray& line, const QDateTime& before, const QDateTime& after,
                          const QByteArray& separator)
{
  // The quotes sit outside the capture group: captured(1) is the bare time, while capturedLength
  // also covers the quotes that appear when the separator occurs inside the stamp.
  static const QRegularExpression stamp(QStringLiteral("^\"?(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)\"?"));
  const QRegularExpressionMatch match = stamp.match(QString::fromUtf8(line));
  if (!match.hasMatch())
    return "<no time stamp>";
  const QDateTime time = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // The stamp has whole seconds, so the lower bound drops its milliseconds. With before at
  // 10:00:05.700, a line stamped 10:00:05 would otherwise count as too early. The upper bound
  // needs no such change, as cutting off milliseconds can only make the stamp earlier.
  if (time < before.addMSecs(-before.time().msec()) || time > after)
    return "<time stamp out of range>";
  // The length is counted in QString characters but applied to bytes. This fits because the match
  // starts at the first character and consists of ASCII, one byte per character.
  const QByteArray rest = line.mid(match.capturedLength());
  return rest.startsWith(separator) ? rest.mid(separator.size()) : "<no separator after the time stamp>";
}

} // namespace

class TestWeighingLog : public QObject
{
  Q_OBJECT

private slots:
  // Qt Test runs this before the other slots and skips them if it fails, so they can use m_pNew
  // without a check of their own.
  void initTestCase()
  {
    m_module.setFileName(WLOG_MODULE);
    QVERIFY2(m_module.load(), qPrintable(m_module.errorString()));
    m_pGetInfo = reinterpret_cast<BrelixMlGetInfoProc>(m_module.resolve(MEAS_EXPORT_GET_INFO));
    m_pNew = reinterpret_cast<BrelixMlNewProc>(m_module.resolve(MEAS_EXPORT_NEW));
    QVERIFY(m_pGetInfo && m_pNew);
  }

  void moduleIsLeaderOneNamedWeighingLog()
  {
    quint16 nId = 0;
    QString strName;
    m_pGetInfo(&nId, &strName);
    QCOMPARE(nId, quint16(1));
    QCOMPARE(strName, QStringLiteral("Weighing log"));
    // The host is declared before the measurement and so destroyed after it, which keeps the
    // pointer handed to m_pNew valid for the measurement's whole life.
    CRecordingHost host;
    const std::unique_ptr<CMeasurement> pLog(m_pNew(&host));
    QVERIFY(pLog);
    QCOMPARE(pLog->GetLeaderId(), quint16(1));
  }

  // After the time stamp come the address, the scale name, then number and unit for gross, tare
  // and net: eight fields and seven separators, whether or not a weight is present. The address is
  // written with two digits, so 7 becomes 07, and the padding blanks of the indicator text
  // disappear.
  void eachRecordIsOneLine_data()
  {
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QByteArray>("gross");
    QTest::addColumn<QByteArray>("tare");
    QTest::addColumn<QByteArray>("net");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("all valid") << ";" << 7 << "Silo 1" << QByteArray("    12.34 kg")
                               << QByteArray("     2.00 kg") << QByteArray("    10.34 kg")
                               << QByteArray("07;Silo 1;12.34;kg;2.00;kg;10.34;kg\r\n");
    QTest::newRow("negative, pounds")
        << ";" << 42 << "B" << QByteArray("-   0.50 LB") << QByteArray("     0.00 lb")
        << QByteArray("-   0.50 LB") << QByteArray("42;B;-0.50;LB;0.00;lb;-0.50;LB\r\n");
    // Missing tare and net leave two empty fields each, hence the four semicolons after g.
    QTest::newRow("tare and net missing") << ";" << 99 << "" << QByteArray("  1500 g") << QByteArray()
                                          << QByteArray() << QByteArray("99;;1500;g;;;;\r\n");
    // The expected literal is split after \xbc because the d that follows is a hex digit and would
    // be read as part of the escape.
    QTest::newRow("tab, UTF-8 name") << "\t" << 1 << "Waage Süd" << QByteArray(" 3.5 oz") << QByteArray()
                                     << QByteArray(" 3.5 oz")
                                     << QByteArray("01\tWaage S\xc3\xbc"
                                                   "d\t3.5\toz\t\t\t3.5\toz\r\n");
    QTest::newRow("name with the separator")
        << ";" << 3 << "A;B" << QByteArray(" 1 kg") << QByteArray(" 0 kg") << QByteArray(" 1 kg")
        << QByteArray("03;\"A;B\";1;kg;0;kg;1;kg\r\n");
    // Quotes inside a field are doubled and the whole field is then enclosed in quotes, so a
    // reader can tell them from the closing one.
    QTest::newRow("name with quotes") << ";" << 3 << "12\" \"x\"" << QByteArray(" 1 kg") << QByteArray()
                                      << QByteArray() << QByteArray("03;\"12\"\" \"\"x\"\"\";1;kg;;;;\r\n");
    QTest::newRow("name with CR") << ";" << 3 << "a\rb" << QByteArray(" 1 kg") << QByteArray() << QByteArray()
                                  << QByteArray("03;\"a\rb\";1;kg;;;;\r\n");
    QTest::newRow("name with LF") << ";" << 3 << "a\nb" << QByteArray(" 1 kg") << QByteArray() << QByteArray()
                                  << QByteArray("03;\"a\nb\";1;kg;;;;\r\n");
    // Quoting applies to numbers as well: 12.5 contains the separator and must be enclosed to stay
    // one field.
    QTest::newRow("point as separator") << "." << 5 << "S" << QByteArray("  12.5 kg") << QByteArray()
                                        << QByteArray() << QByteArray("05.S.\"12.5\".kg....\r\n");
    QTest::newRow("two-character separator") << ", " << 5 << "x, y" << QByteArray(" 2 g") << QByteArray()
                                             << QByteArray() << QByteArray("05, \"x, y\", 2, g, , , , \r\n");
  }
  void eachRecordIsOneLine()
  {
    QFETCH(QString, separator);
    QFETCH(int, address);
    QFETCH(QString, scale);
    QFETCH(QByteArray, gross);
    QFETCH(QByteArray, tare);
    QFETCH(QByteArray, net);
    QFETCH(QByteArray, expected);
    CRecordingHost host;
    host.m_outputs = {QStringLiteral("Log")};
    const std::unique_ptr<CMeasurement> pLog(m_pNew(&host));
    Load(*pLog, Settings(QStringLiteral("m"), QStringLiteral("Log"), separator));
    CReadingExtra extra;
    const QDateTime before = QDateTime::currentDateTime();
    // OnReading takes net before tare, while the line puts tare before net. The row with 2.00 and
    // 10.34 would show a swap.
    QCOMPARE(pLog->OnReading(address, scale, Printed(gross), Printed(net), Printed(tare), &extra), 0);
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(host.m_writes.size(), 1);
    QCOMPARE(host.m_writes[0].first, QStringLiteral("Log"));
    QCOMPARE(AfterTimeStamp(host.m_writes[0].second, before, after, separator.toUtf8()), expected);
  }
  // The stamp has a blank between date and time, so with a blank as separator it must be quoted
  // too. The four blanks before the line end are the separators of the empty tare and net fields.
  void aSeparatorInTheTimeStampQuotesIt()
  {
    CRecordingHost host;
    host.m_outputs = {QStringLiteral("Log")};
    const std::unique_ptr<CMeasurement> pLog(m_pNew(&host));
    Load(*pLog, Settings(QStringLiteral("m"), QStringLiteral("Log"), QStringLiteral(" ")));
    CReadingExtra extra;
    QCOMPARE(pLog->OnReading(1, QStringLiteral("S"), Printed(" 1 kg"), Printed(""), Printed(""), &extra), 0);
    // value(0) yields an empty pair when nothing was written, so the check fails instead of
    // indexing past the end.
    QVERIFY(host.m_writes.value(0).second.startsWith('"'));
    QVERIFY(host.m_writes.value(0).second.contains("\" 01 S 1 kg    \r\n"));
  }
  void aMissingOutputFailsQuietly()
  {
    CRecordingHost host;
    host.m_outputs = {QStringLiteral("Log")};
    const std::unique_ptr<CMeasurement> pLog(m_pNew(&host));
    Load(*pLog, Settings(QStringLiteral("m"), QStringLiteral("log"), QStringLiteral(";")));
    CReadingExtra extra;
    QCOMPARE(pLog->OnReading(1, QStringLiteral("S"), Printed(" 1 kg"), Printed(""), Printed(""), &extra), -1);
    QVERIFY(host.m_writes.isEmpty());
    const std::unique_ptr<CMeasurement> pOrphan(m_pNew(nullptr));
    QCOMPARE(pOrphan->OnReading(1, QStringLiteral("S"), Printed(" 1 kg"), Printed(""), Printed(""), &extra),
             -1);
    // Without windows there is no dialog to show.
    QCOMPARE(pOrphan->Configure(), -1);
  }
  void settingsAreStoredAsThreeTexts()
  {
    CRecordingHost host;
    const std::unique_ptr<CMeasurement> pFresh(m_pNew(&host));
    pFresh->m_strName = QStringLiteral("Log book");
    // A new measurement has no output and the default separator.
    QCOMPARE(Store(*pFresh), Settings(QStringLiteral("Log book"), QString(), QStringLiteral(";")));

    const QByteArray stored =
        Settings(QStringLiteral("Wägung"), QStringLiteral("Remote"), QStringLiteral("\t"));
    const std::unique_ptr<CMeasurement> pLoaded(m_pNew(&host));
    Load(*pLoaded, stored);
    QCOMPARE(pLoaded->m_strName, QStringLiteral("Wägung"));
    QCOMPARE(Store(*pLoaded), stored);
  }

  // The host reaches the settings through the optional interface, across the module boundary, and
  // what it sets is what the measurement stores.
  void settingsAreOfferedByName()
  {
    CRecordingHost host;
    const std::unique_ptr<CMeasurement> pLog(m_pNew(&host));
    // dynamic_cast gives null when the measurement does not offer the interface.
    auto* pSettings = dynamic_cast<CMeasSettings*>(pLog.get());
    QVERIFY(pSettings);
    QCOMPARE(pSettings->GetSettingKeys(), QStringList({"output", "separator"}));
    for (const QString& strKey : pSettings->GetSettingKeys())
      QVERIFY(!pSettings->GetSettingHelp(strKey).isEmpty());
    QCOMPARE(pSettings->GetSetting("separator"), QStringLiteral(";"));

    QString strError;
    QVERIFY(pSettings->SetSetting("output", "Remote", strError));
    // An empty separator is accepted and stored as empty; it is not replaced by the default
    // semicolon.
    QVERIFY(pSettings->SetSetting("separator", "", strError));
    QVERIFY(!pSettings->SetSetting("delimiter", ",", strError));
    QVERIFY2(strError.contains("delimiter") && strError.contains("separator"), qPrintable(strError));
    QCOMPARE(pSettings->GetSetting("output"), QStringLiteral("Remote"));
    QCOMPARE(pSettings->GetSetting("delimiter"), QString());
    pLog->m_strName = QStringLiteral("Log");
    QCOMPARE(Store(*pLog), Settings(QStringLiteral("Log"), QStringLiteral("Remote"), QString()));
  }

  void recordsFedToTheDocumentReachItsFileOutput()
  {
    // Declared before doc, so the document with its file output is destroyed first and the
    // directory is removed last.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CWevoDoc doc(QStringList{WLOG_MODULE});
    auto* pFile = new CFileOutput;
    pFile->m_strName = QStringLiteral("Log");
    pFile->m_strFileName = dir.filePath(QStringLiteral("weights.log"));
    doc.GetOutputs().Add(pFile);
    std::unique_ptr<CMeasurement> pLog(doc.GetLeaders().CreateInstance(1));
    QVERIFY(pLog);
    Load(*pLog, Settings(QStringLiteral("Book"), QStringLiteral("Log"), QStringLiteral(";")));
    // pLog is null after release(), so the settings have to be loaded before this step.
    doc.GetMeasurements().Add(pLog.release());
    doc.GetScale(12)->m_strName = QStringLiteral("Silo \"Nord\"");

    const QDateTime before = QDateTime::currentDateTime();
    // FeedReading takes gross, tare, net, an order different from OnReading's gross, net, tare.
    doc.FeedReading(12, Printed("    12.34 kg"), Printed("     2.00 kg"), Printed("    10.34 kg"));
    doc.FeedReading(12, Printed("-    1.5 kg"), CWeightValue(), CWeightValue());
    const QDateTime after = QDateTime::currentDateTime();

    QFile file(pFile->m_strFileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Two records ending in CR LF split into three parts, the last one empty. The split removes
    // the LF, so it is added again before comparing.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(AfterTimeStamp(lines[0] + '\n', before, after, ";"),
             QByteArray("12;\"Silo \"\"Nord\"\"\";12.34;kg;2.00;kg;10.34;kg\r\n"));
    QCOMPARE(AfterTimeStamp(lines[1] + '\n', before, after, ";"),
             QByteArray("12;\"Silo \"\"Nord\"\"\";-1.5;kg;;;;\r\n"));
    QVERIFY(lines[2].isEmpty());
  }

private:
  // m_pGetInfo and m_pNew point into this library and are valid as long as it stays loaded.
  QLibrary m_module;
  BrelixMlGetInfoProc m_pGetInfo = nullptr;
  BrelixMlNewProc m_pNew = nullptr;
};

QTEST_GUILESS_MAIN(TestWeighingLog)
#include "tst_weighinglog.moc"
