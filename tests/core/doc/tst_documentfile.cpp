/*
 * Checks the bytes a document is stored as, what comes back when they are opened, and how unusable
 * input is refused. DefaultBytes() saves an empty document, and the byte tests and failure rows
 * patch or cut that result at fixed offsets. Tests that reload do so into a fresh CWevoDoc, so a
 * field lost on disk cannot be hidden by a value still in memory. Several tests share one
 * temporary folder and keep apart by file name; those that list a folder or put special nodes in
 * it make their own.
 */
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/ScaleTable.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"
#include "tests/core/doc/PrivateSettings.h"
#include "tests/support/DocFakes.h"
#include "tests/support/FullSetup.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// The parts add up as 14 bytes of signature, 23 of line settings, 99 scale records of 17 and two
// counts of 4: 14 + 23 + 1683 + 8 = 1728.
constexpr int DEFAULT_DOCUMENT_SIZE = 1728;
// Position 1720, where the output count starts. It holds only while the scale names are empty,
// because a name lengthens its record and moves what follows.
constexpr int OUTPUTS_OFFSET = 14 + 23 + 99 * 17;
// Position 1724. The output records lie between the two counts, so this holds only for an output
// count of 0.
constexpr int MEASUREMENTS_OFFSET = OUTPUTS_OFFSET + 4;

// The result is empty both for an empty file and for one that cannot be opened. It reports no
// error itself, so a caller has to check the size or compare with content it knows.
QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& strPath, const QByteArray& bytes)
{
  // WriteOnly truncates an existing file. loadFailures() depends on that, since it writes rows of
  // different lengths to one path and a short row must not keep the tail of a longer one.
  QFile file(strPath);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Little-endian bytes built with the archive itself.
template <typename... T> QByteArray Bytes(const T&... values)
{
  // The argument types decide the field widths, hence the casts at the calls: Bytes(quint32(1),
  // quint16(0), QStringLiteral("x")) gives 4 + 2 + 2 bytes, the text being a length byte and one
  // character.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CArchive ar(&buffer, ARCHIVE_STORE);
  (ar << ... << values);
  // The result is taken before ar is destroyed, so it holds what the archive has passed to the
  // buffer by then.
  return buffer.data();
}

// A measurement whose settings cannot be written, to make a save fail half-way.
class CFailingMeasurement : public CMeasurement
{
public:
  CFailingMeasurement() : CMeasurement(nullptr) { m_strName = QStringLiteral("failing"); }
  int OnReading(int, const QString&, CWeightValue, CWeightValue, CWeightValue, CReadingExtra*) override
  {
    return 0;
  }
  int Configure() override { return 0; }
  quint16 GetLeaderId() const override { return TEST_LEADER_ID; }
  void Serialize(CArchive& ar) override
  {
    // Measurements are stored last, so the signature, the scale records and the outputs have
    // already gone through the archive when this is thrown.
    throw CArchiveException(CArchiveException::genericException, ar.GetFilePath());
  }
};

// Makes the measurement through the document's own registry, as loading has to do from the stored
// leader id. The callers pass documents built with TestLeaderPatterns(), so that TEST_LEADER_ID is
// known there.
void AddLeaderMeasurement(CWevoDoc& doc, const QString& strName)
{
  CMeasurement* pMeasurement = doc.GetLeaders().CreateInstance(TEST_LEADER_ID);
  pMeasurement->m_strName = strName;
  doc.GetMeasurements().Add(pMeasurement);
}

} // namespace

class tst_DocumentFile : public QObject
{
  Q_OBJECT

private slots:
  // Qt Test runs this once before the tests and runs none of them if it fails.
  void initTestCase() { QVERIFY(m_settings.IsValid()); }
  // Qt Test calls this before each test function and again for each data row; a failure here skips
  // that run.
  void init();
  void defaultDocument();
  void serialOutputBytes();
  void textsInTheCodePage_data();
  void textsInTheCodePage();
  void roundTrip();
  void displayPositions();
  void loadFailures_data();
  void loadFailures();
  void cutFile();
  void damagedBytes();
  void failedSaveKeepsOldFile();
  void refusesPathThatIsNoFile();
  void textLongerThanAnyFieldIsRefused();

private:
  // Only builds the name and creates nothing. The folder and its contents go when m_dir is
  // destroyed with the test object.
  QString Path(const QString& strName) const { return QDir(m_dir.path()).filePath(strName); }
  QByteArray DefaultBytes();

  CPrivateSettings m_settings;
  QTemporaryDir m_dir;
};

void tst_DocumentFile::init()
{
  QVERIFY(m_dir.isValid());
}

// Leaves doc-default.rv3 in the shared folder, which defaultDocument() opens afterwards. A failed
// save gives an empty array, because QVERIFY cannot be used in a function that returns a value;
// the callers check the size or emptiness instead.
QByteArray tst_DocumentFile::DefaultBytes()
{
  CWevoDoc doc(QStringList{});
  const QString strPath = Path(QStringLiteral("doc-default.rv3"));
  return doc.OnSaveDocument(strPath) ? ReadAll(strPath) : QByteArray();
}

void tst_DocumentFile::defaultDocument()
{
  const QByteArray bytes = DefaultBytes();
  QCOMPARE(bytes.size(), DEFAULT_DOCUMENT_SIZE);
  // The first byte is the length, 0x0d = 13, followed by the 13 characters of the signature.
  QCOMPARE(bytes.left(14), QByteArray("\x0dRV3100-000001"));
  // The length 23 is passed because the literal contains zero bytes, at which a plain conversion
  // would stop. The port name stands in a literal of its own, since its C would otherwise be read
  // as a further hex digit of \x04. The last field is little-endian: 0x2580 = 9600.
  const QByteArray line("\x32\0\0\0"
                        "\0\0\0\0"
                        "\x32\0\0\0"
                        "\x08"
                        "\x04"
                        "COM1"
                        "\0"
                        "\x80\x25\0\0",
                        23);
  QCOMPARE(bytes.mid(14, 23), line);
  // A scale without a name takes 1 length byte, then 4, 4 and 8 bytes. The middle value is 0x01f4
  // = 500, so a free record is not all zeros.
  const QByteArray freeRecord("\0"
                              "\0\0\0\0"
                              "\xf4\x01\0\0"
                              "\0\0\0\0\0\0\0\0",
                              17);
  // The last record, i = 98, starts at 37 + 1666 = 1703 and ends at 1720, exactly where the
  // outputs begin.
  for (int i = 0; i < 99; ++i)
    QCOMPARE(bytes.mid(37 + 17 * i, 17), freeRecord);
  // With no length given, mid() runs to the end of the file, so this also proves that nothing
  // follows the two zero counts.
  QCOMPARE(bytes.mid(OUTPUTS_OFFSET), QByteArray(8, '\0'));

  // Reopened and stored again, it is the same file.
  CWevoDoc doc(QStringList{});
  // The file opened is the one DefaultBytes() saved at the top, so that call has to come first.
  QVERIFY(doc.OnOpenDocument(Path(QStringLiteral("doc-default.rv3"))));
  QVERIFY(!doc.IsModified());
  QVERIFY(doc.OnSaveDocument(Path(QStringLiteral("doc-again.rv3"))));
  QCOMPARE(ReadAll(Path(QStringLiteral("doc-again.rv3"))), bytes);
}

void tst_DocumentFile::serialOutputBytes()
{
  CWevoDoc doc(QStringList{});
  // The unique_ptr holds the output until release() hands it to the map.
  auto pOutput = std::make_unique<CSerialOutput>();
  pOutput->m_strName = QStringLiteral("Log");
  pOutput->m_strPort = QStringLiteral("COM2");
  doc.GetOutputs().Add(pOutput.release());
  QVERIFY(doc.OnSaveDocument(Path(QStringLiteral("doc-serial.rv3"))));
  const QByteArray bytes = ReadAll(Path(QStringLiteral("doc-serial.rv3")));
  // In order: output count 1, type 2, the name with its length byte, two single bytes, the port
  // name, 9600 as four bytes, one more byte, and the measurement count 0. That is 4 + 2 + 4 + 2 +
  // 5 + 4 + 1 + 4 = 26.
  const QByteArray expected("\x01\0\0\0"
                            "\x02\0"
                            "\x03Log"
                            "\x08"
                            "\0"
                            "\x04"
                            "COM2"
                            "\x80\x25\0\0"
                            "\0"
                            "\0\0\0\0",
                            26);
  QCOMPARE(bytes.mid(OUTPUTS_OFFSET), expected);
  // The map keeps a modified flag of its own, which the save has to leave clear even though an
  // output was just added.
  QVERIFY(!doc.GetOutputs().IsModified());
}

void tst_DocumentFile::textsInTheCodePage_data()
{
  QTest::addColumn<QString>("codePage");
  QTest::addColumn<QString>("scaleName");
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QByteArray>("nameField");
  QTest::addColumn<QByteArray>("fileNameField");
  // Each character takes one byte here, ü as 0xfc and ä as 0xe4, so the length bytes 9 and 0x11 =
  // 17 count characters and bytes alike. The literals are split before d and C because those are
  // hex digits too.
  QTest::newRow("Windows-1252") << ""
                                << QString::fromUtf8("Waage S\xc3\xbc"
                                                     "d")
                                << QString::fromUtf8("C:\\W\xc3\xa4gung\\log.txt")
                                << QByteArray("\x09Waage S\xfc"
                                              "d")
                                << QByteArray("\x11"
                                              "C:\\W\xe4gung\\log.txt");
  // Ł and ź have no place in Windows-1252, so the whole text changes form: the marker ff fe ff, a
  // length in characters, then UTF-16 little-endian. The name has length 4 and takes 4 + 8 = 12
  // bytes.
  QTest::newRow("wide form") << ""
                             << QString::fromUtf8("\xc5\x81\xc3\xb3"
                                                  "d\xc5\xba")
                             << QString::fromUtf8("\xc5\x81\xc3\xb3"
                                                  "d\xc5\xba.log")
                             << QByteArray::fromHex("fffeff044101f30064007a01")
                             << QByteArray::fromHex("fffeff084101f30064007a012e006c006f006700");
  // The same texts as in the wide row, but code page 1250 has all their characters, so they stay
  // at one byte each: Ł is 0xa3, ó is 0xf3 and ź is 0x9f.
  QTest::newRow("another code page") << "1250"
                                     << QString::fromUtf8("\xc5\x81\xc3\xb3"
                                                          "d\xc5\xba")
                                     << QString::fromUtf8("\xc5\x81\xc3\xb3"
                                                          "d\xc5\xba.log")
                                     << QByteArray("\x04\xa3\xf3"
                                                   "d\x9f")
                                     << QByteArray("\x08\xa3\xf3"
                                                   "d\x9f.log");
  // Bytes this program wrote before it had code pages, which set-ups in use rely on.
  QTest::newRow("ASCII") << "1250"
                         << "Hopper"
                         << "/var/log/weigh.log" << QByteArray("\x06Hopper")
                         << QByteArray("\x12/var/log/weigh.log");
}

void tst_DocumentFile::textsInTheCodePage()
{
  QFETCH(QString, codePage);
  QFETCH(QString, scaleName);
  QFETCH(QString, fileName);
  QFETCH(QByteArray, nameField);
  QFETCH(QByteArray, fileNameField);
  CPrivateSettings::SetCodePage(codePage);
  // QVERIFY and QCOMPARE return from the function when they fail, so only a scope guard puts the
  // setting back in that case too; otherwise later tests would run with this row's code page.
  const auto restore = qScopeGuard([] { CPrivateSettings::SetCodePage(QString()); });
  // The default file with scale 1 named and one file output: what the other installation wrote.
  QByteArray expected = DefaultBytes();
  QVERIFY(!expected.isEmpty());
  // The zero length byte of scale 1 gives way to the full name field, length included.
  expected.replace(37, 1, nameField);
  // One byte was taken out and the field put in, so everything behind moves by size - 1. For
  // "Hopper" the field has 7 bytes and the outputs start at 1720 + 6 = 1726.
  const qsizetype nOutputs = OUTPUTS_OFFSET + nameField.size() - 1;
  // The zero count is replaced by count 1, type 1 and the name "Log", 4 + 2 + 4 = 10 bytes,
  // followed by the file name. The measurement count behind it stays.
  expected.replace(nOutputs, 4, QByteArray("\x01\0\0\0\x01\0\x03Log", 10) + fileNameField);

  CWevoDoc doc(QStringList{});
  doc.GetScale(1)->m_strName = scaleName;
  auto* pFile = new CFileOutput;
  pFile->m_strName = QStringLiteral("Log");
  pFile->m_strFileName = fileName;
  doc.GetOutputs().Add(pFile);
  QVERIFY(doc.OnSaveDocument(Path(QStringLiteral("doc-texts.rv3"))));
  QCOMPARE(ReadAll(Path(QStringLiteral("doc-texts.rv3"))), expected);

  // Opened and saved again, not a byte changes.
  QVERIFY(WriteAll(Path(QStringLiteral("doc-given.rv3")), expected));
  // Loads the bytes put together by hand and not the saved file, so reading is checked
  // independently of writing.
  CWevoDoc loaded(QStringList{});
  QVERIFY(loaded.OnOpenDocument(Path(QStringLiteral("doc-given.rv3"))));
  QCOMPARE(loaded.GetScaleName(1), scaleName);
  QCOMPARE(loaded.FindOutput(QStringLiteral("Log"))->GetTarget(), fileName);
  QVERIFY(loaded.OnSaveDocument(Path(QStringLiteral("doc-saved.rv3"))));
  QCOMPARE(ReadAll(Path(QStringLiteral("doc-saved.rv3"))), expected);
}

void tst_DocumentFile::roundTrip()
{
  const QString strPath = Path(QStringLiteral("doc-full.rv3"));
  {
    CWevoDoc doc(TestLeaderPatterns());
    CFullSetup::Fill(doc);
    AddLeaderMeasurement(doc, QStringLiteral("alpha"));
    AddLeaderMeasurement(doc, QStringLiteral("beta"));
    // This output shares its name with the measurement "alpha" and is there only while the two
    // readings are fed.
    auto* pAlphaOut = new CRecordingOutput(QStringLiteral("alpha"));
    doc.GetOutputs().Add(pAlphaOut);
    doc.FeedReading(1, CWeightValue(), CWeightValue(), CWeightValue());
    doc.FeedReading(1, CWeightValue(), CWeightValue(), CWeightValue());
    // Taken out before the save so that the stored outputs are those of Fill() alone. Remove()
    // does not delete the object, so the test does.
    doc.GetOutputs().Remove(QStringLiteral("alpha"));
    delete pAlphaOut;
    // Set explicitly so that the check after the save shows the flag being cleared.
    doc.SetModifiedFlag(true);

    QVERIFY(doc.OnSaveDocument(strPath));
    QVERIFY(!doc.IsModified());
    QVERIFY(!doc.GetScaleTable().IsModified() && !doc.GetOutputs().IsModified() &&
            !doc.GetMeasurements().IsModified());
    QCOMPARE(doc.GetPathName(), strPath);
  }

  CWevoDoc doc(TestLeaderPatterns());
  QVERIFY(doc.OnOpenDocument(strPath));
  QCOMPARE(doc.GetLoadError(), 0);
  // Compares text instead of a bool, so a failure prints what Mismatch() returned.
  QCOMPARE(CFullSetup::Mismatch(doc), QString());

  // Each measurement read its own name and settings back: alpha had two readings before.
  CMeasurementMap& measurements = doc.GetMeasurements();
  QCOMPARE(measurements.GetCount(), 2);
  QVERIFY(measurements.Find(QStringLiteral("alpha")) && measurements.Find(QStringLiteral("beta")));
  auto* pAlphaOut = new CRecordingOutput(QStringLiteral("alpha"));
  doc.GetOutputs().Add(pAlphaOut);
  doc.FeedReading(2, CWeightValue(), CWeightValue(), CWeightValue());
  // The 3 is the point: two readings before the save and one after the load, so the measurement's
  // count went through the file. The scale name with its é did as well.
  QCOMPARE(pAlphaOut->m_writes, QStringList{"2|Scale é 2|-|-|-|3|\n"});
}

void tst_DocumentFile::displayPositions()
{
  const QString strPath = Path(QStringLiteral("doc-positions.rv3"));
  {
    // Declared before the document in both halves, so that it outlives the document that holds its
    // address.
    CFakeViewFactory factory;
    CWevoDoc doc(QStringList{});
    doc.SetScaleViewFactory(&factory);
    doc.GetScale(9)->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    doc.GetScale(10)->m_nFlags = SCALE_CONFIGURED;
    doc.GetScale(11)->m_ptFrame = QPoint(5, 6); // no display: keeps its position
    doc.SyncScaleViews();
    // Only the view gets the new position. The save has to fetch it from there into the scale,
    // which is checked below.
    CFakeViewFactory::ViewOf(doc, 9)->m_ptFrame = QPoint(120, 40); // moved by the user
    QVERIFY(doc.OnSaveDocument(strPath));
    QCOMPARE(doc.GetScale(9)->m_ptFrame, QPoint(120, 40));
    QVERIFY(!doc.IsModified());
  }
  CFakeViewFactory factory;
  CWevoDoc doc(QStringList{});
  doc.SetScaleViewFactory(&factory);
  QVERIFY(doc.OnOpenDocument(strPath));
  // Scales 9 and 10 are configured and get a view each, the second a hidden one; scale 11 gets
  // none, though its position is stored.
  QCOMPARE(factory.m_log.m_nCreated, 2);
  QCOMPARE(CFakeViewFactory::ViewOf(doc, 9)->m_moves, QList<QPoint>{QPoint(120, 40)});
  QVERIFY(CFakeViewFactory::ViewOf(doc, 10)->m_moves.isEmpty());
  QVERIFY(!CFakeViewFactory::ViewOf(doc, 10)->m_bShown);
  QCOMPARE(doc.GetScale(11)->m_ptFrame, QPoint(5, 6));
  // The last online state passed to the view must be false, since no reading has arrived after the
  // load.
  QVERIFY(CFakeViewFactory::ViewOf(doc, 9)->m_onlineCalls.endsWith(false));
}

void tst_DocumentFile::loadFailures_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("cause");
  QTest::addColumn<QString>("message");

  const QByteArray base = DefaultBytes();
  // The rows below cut and patch at fixed offsets, so the base must have the expected layout
  // first.
  QVERIFY(base.size() == DEFAULT_DOCUMENT_SIZE);
  const QByteArray records = base.left(OUTPUTS_OFFSET);
  const QByteArray noOutputs = base.left(MEASUREMENTS_OFFSET);

  QByteArray wrongDigit = base;
  // Index 0 is the length byte, so 13 is the last of the 13 signature characters and 1 is the
  // first.
  wrongDigit[13] = '2';
  QTest::newRow("signature differs in its last digit")
      << wrongDigit << int(CArchiveException::badSchema) << QString();
  QByteArray lowerCase = base;
  lowerCase[1] = 'r';
  QTest::newRow("signature in other case") << lowerCase << int(CArchiveException::badSchema) << QString();
  QTest::newRow("empty file") << QByteArray() << int(CArchiveException::endOfFile) << QString();
  QTest::newRow("ends after the scale records") << records << int(CArchiveException::endOfFile) << QString();
  // The record ends after the name, yet badSchema is expected and not endOfFile: the type has to
  // be refused before further fields are read.
  QTest::newRow("output type 0") << records + Bytes(quint32(1), quint16(0), QStringLiteral("x"))
                                 << int(CArchiveException::badSchema) << QString();
  QTest::newRow("output type 5") << records + Bytes(quint32(1), quint16(5), QStringLiteral("x"))
                                 << int(CArchiveException::badSchema) << QString();
  // The data stops right after the id, so the leader must be looked up before any of the
  // measurement's own fields are read.
  QTest::newRow("unknown leader") << noOutputs + Bytes(quint32(1), quint16(4242))
                                  << int(CArchiveException::badClass)
                                  << QStringLiteral("The measurement leader [4242] is unknown.");
  QTest::newRow("leader that makes nothing")
      << noOutputs + Bytes(quint32(1), NULL_LEADER_ID) << int(CArchiveException::badClass)
      << QStringLiteral("The measurement leader [7004] is unknown.");
  // The count alone is no reason for refusal; loading fails when it reaches the end of the data
  // looking for a record.
  QTest::newRow("huge output count") << records + Bytes(quint32(0xFFFFFFFF))
                                     << int(CArchiveException::endOfFile) << QString();
  QTest::newRow("huge measurement count")
      << noOutputs + Bytes(quint32(0xFFFFFFFF)) << int(CArchiveException::endOfFile) << QString();
  // In place of the zero length byte stand 0xff, 0xffff and then 32 bits with 0x7fffffff, which
  // claims 2147483647 characters.
  QByteArray hugeName = base.left(37) + QByteArray("\xff\xff\xff\xff\xff\xff\x7f", 7) + base.mid(38);
  // Longer than any field can use: refused for its length before the end of the file is looked for.
  QTest::newRow("huge name length") << hugeName << int(CArchiveException::badSchema) << QString();
  // After 0xff the 16-bit length is 0xfffd = 65533, just the longest text allowed. It passes the
  // length check and fails only because the characters are not there.
  QTest::newRow("huge output name") << records + Bytes(quint32(1), quint16(1)) + QByteArray("\xff\xfd\xff", 3)
                                    << int(CArchiveException::endOfFile) << QString();
}

void tst_DocumentFile::loadFailures()
{
  QFETCH(QByteArray, bytes);
  QFETCH(int, cause);
  QFETCH(QString, message);
  const QString strPath = Path(QStringLiteral("doc-bad.rv3"));
  QVERIFY(WriteAll(strPath, bytes));

  CRecordingPrompt prompt;
  CFakeViewFactory factory;
  CWevoDoc doc(TestLeaderPatterns());
  doc.SetPrompt(&prompt);
  doc.SetScaleViewFactory(&factory);
  QVERIFY(!doc.OnOpenDocument(strPath));
  QCOMPARE(doc.GetLoadError(), cause);
  QVERIFY(doc.IsClosing());
  QVERIFY(!doc.GetSink());
  // No view may be made for a document that fails to load, so views have to wait until the whole
  // file has been read.
  QCOMPARE(factory.m_nCalls, 0);
  // An empty message in the row means that the prompt must not be used at all; the cause is then
  // reported through GetLoadError() only.
  QCOMPARE(prompt.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
  if (!message.isEmpty())
    QCOMPARE(prompt.m_calls[0].m_nIcon, int(PROMPT_ICON_STOP));
}

void tst_DocumentFile::cutFile()
{
  const QString strFull = Path(QStringLiteral("doc-whole.rv3"));
  {
    // A named scale, an output and a measurement put variable-length data in each part, so the
    // cuts also fall inside texts and records.
    CWevoDoc doc(TestLeaderPatterns());
    doc.GetScale(1)->m_strName = QStringLiteral("first");
    auto pSerial = std::make_unique<CSerialOutput>();
    pSerial->m_strName = QStringLiteral("Log");
    doc.GetOutputs().Add(pSerial.release());
    AddLeaderMeasurement(doc, QStringLiteral("m"));
    QVERIFY(doc.OnSaveDocument(strFull));
  }
  const QByteArray whole = ReadAll(strFull);
  QVERIFY(whole.size() > DEFAULT_DOCUMENT_SIZE);
  const QString strPath = Path(QStringLiteral("doc-cut.rv3"));
  // Shows that the uncut file opens, so each refusal in the loop comes from the cut.
  CWevoDoc reference(TestLeaderPatterns());
  QVERIFY(reference.OnOpenDocument(strFull));
  // Cuts on a field boundary count too: a file that stops after the outputs lacks the four bytes
  // of the measurement count and must not pass for one without measurements.
  for (qsizetype nLength = 0; nLength < whole.size(); ++nLength) {
    QVERIFY(WriteAll(strPath, whole.left(nLength)));
    CWevoDoc doc(TestLeaderPatterns());
    QVERIFY2(!doc.OnOpenDocument(strPath), qPrintable(QString::number(nLength)));
    QCOMPARE(doc.GetLoadError(), int(CArchiveException::endOfFile));
  }
}

void tst_DocumentFile::damagedBytes()
{
  // Every single byte changed in turn: each load either succeeds or fails with an archive cause,
  // and nothing crashes or reads out of bounds.
  const QString strFull = Path(QStringLiteral("doc-whole.rv3"));
  {
    CWevoDoc doc(TestLeaderPatterns());
    auto pDisplay = std::make_unique<CDisplayOutput>();
    pDisplay->m_strName = QStringLiteral("screen");
    doc.GetOutputs().Add(pDisplay.release());
    AddLeaderMeasurement(doc, QStringLiteral("m"));
    QVERIFY(doc.OnSaveDocument(strFull));
  }
  const QByteArray whole = ReadAll(strFull);
  const QString strPath = Path(QStringLiteral("doc-damaged.rv3"));
  const QList<int> causes{0, CArchiveException::endOfFile, CArchiveException::badClass,
                          CArchiveException::badSchema};
  int nRefused = 0;
  for (qsizetype i = 0; i < whole.size(); ++i) {
    QByteArray damaged = whole;
    // XOR with a nonzero value changes the byte whatever it was; a zero length byte, for example,
    // becomes 0xa5 = 165.
    damaged[i] = static_cast<char>(damaged[i] ^ 0xA5);
    QVERIFY(WriteAll(strPath, damaged));
    CRecordingPrompt prompt;
    CWevoDoc doc(TestLeaderPatterns());
    doc.SetPrompt(&prompt);
    const bool bOpened = doc.OnOpenDocument(strPath);
    QVERIFY(causes.contains(doc.GetLoadError()));
    QCOMPARE(bOpened, doc.GetLoadError() == 0);
    nRefused += bOpened ? 0 : 1;
  }
  // Also fails if the saved file came back empty, when the loop would have checked nothing.
  QVERIFY(nRefused > 0);
}

void tst_DocumentFile::failedSaveKeepsOldFile()
{
  // A folder of its own, so that the listing below can show that the failed save left no second
  // file.
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strPath = QDir(dir.path()).filePath(QStringLiteral("doc-keep.rv3"));
  CWevoDoc doc(QStringList{});
  QVERIFY(doc.OnSaveDocument(strPath));
  const QByteArray before = ReadAll(strPath);

  // Makes the new content differ from the old, so that even a partly replaced file would show in
  // the comparison.
  doc.GetScale(1)->m_strName = QStringLiteral("changed");
  doc.GetMeasurements().Add(new CFailingMeasurement);
  doc.SetModifiedFlag(true);
  QVERIFY(!doc.OnSaveDocument(strPath));
  QCOMPARE(ReadAll(strPath), before);
  QVERIFY(doc.IsModified());
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc-keep.rv3"});

  QVERIFY(!doc.OnSaveDocument(QDir(dir.path()).filePath(QStringLiteral("missing-dir/doc.rv3"))));
  QVERIFY(!doc.OnOpenDocument(QDir(dir.path()).filePath(QStringLiteral("missing.rv3"))));
  QCOMPARE(doc.GetLoadError(), DOC_LOAD_ERROR_FILE);
}

// A FIFO would block the open until a writer comes; it is refused without being read.
void tst_DocumentFile::refusesPathThatIsNoFile()
{
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  CWevoDoc doc(TestLeaderPatterns());
  const QString strFifo = QDir(dir.path()).filePath(QStringLiteral("fifo.rv3"));
  // Mode 0600 lets the owner open it, so the refusal comes from the kind of node and not from its
  // rights.
  QCOMPARE(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
  QVERIFY(!doc.OnOpenDocument(strFifo));
  QCOMPARE(doc.GetLoadError(), DOC_LOAD_ERROR_NOT_REGULAR);
  QVERIFY(!doc.OnOpenDocument(dir.path()));
  QCOMPARE(doc.GetLoadError(), DOC_LOAD_ERROR_NOT_REGULAR);
}

// Neither written nor read: a set-up saved with such a text could not be loaded again, and one read
// would cost its length in memory for nothing.
void tst_DocumentFile::textLongerThanAnyFieldIsRefused()
{
  const QString strPath = Path(QStringLiteral("doc-long.rv3"));
  CWevoDoc doc(QStringList{});
  QVERIFY(doc.OnSaveDocument(strPath));
  const QByteArray before = ReadAll(strPath);
  // One character over the limit: 65533 + 1 = 65534, the number named in the message below.
  doc.GetScale(9)->m_strName = QString(ARCHIVE_MAX_TEXT + 1, u'n');
  QVERIFY(!doc.OnSaveDocument(strPath));
  QCOMPARE(doc.GetSaveError(),
           QStringLiteral("a text of 65534 characters, longer than any field can use (at most 65533)"));
  QCOMPARE(ReadAll(strPath), before);

  // The name of scale 1 claims 200 MB in the 32-bit form; the file holds a few bytes of it.
  QByteArray bytes = before.left(37) + QByteArray("\xff\xff\xff", 3) + Bytes(quint32(200000000)) + "nnnn";
  QVERIFY(WriteAll(strPath, bytes));
  CWevoDoc loaded(QStringList{});
  QVERIFY(!loaded.OnOpenDocument(strPath));
  QCOMPARE(loaded.GetLoadDetail(),
           QStringLiteral("a text of 200000000 characters, longer than any field can use (at most 65533)"));
}

// Runs on QCoreApplication without a window system, which suffices because the scale views come
// from a fake factory.
QTEST_GUILESS_MAIN(tst_DocumentFile)
#include "tst_documentfile.moc"
