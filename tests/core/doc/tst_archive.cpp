/*
 * Pins down the byte format CArchive writes and accepts, using in-memory devices. Store runs a
 * writing callback and returns the bytes, LoadText reads one text back, and CauseOf turns a thrown
 * CArchiveException into a number that can be compared. Most tests are tables of hex strings,
 * where a text is a length prefix followed by its bytes. The stored code page setting changes how
 * texts are encoded, so the test object points the settings at a temporary directory and clears
 * that entry before each test.
 */
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "tests/core/doc/PrivateSettings.h"

#include <QBuffer>
#include <QTest>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Only a label given to the archives; no test opens a file there. CauseOf compares it with the
// path in the exception.
const QString ARCHIVE_TEST_PATH = QStringLiteral("/tmp/setup.rv3");

// A device without a size, like a pipe, so the archive cannot check a length against the end.
class CSequentialSource : public QIODevice
{
public:
  // Opens itself, so the source can be read as soon as it is made.
  explicit CSequentialSource(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

protected:
  // Hands out at most what is left, which keeps memcpy inside m_bytes, and returns 0 once
  // everything has been read.
  qint64 readData(char* pData, qint64 nMax) override
  {
    const qint64 nCount = qMin(nMax, static_cast<qint64>(m_bytes.size() - m_nPos));
    std::memcpy(pData, m_bytes.constData() + m_nPos, static_cast<size_t>(nCount));
    m_nPos += nCount;
    return nCount;
  }
  // QIODevice requires an override; -1 reports that nothing can be written.
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  QByteArray m_bytes;
  // Next byte to hand out, from 0 up to m_bytes.size().
  qsizetype m_nPos = 0;
};

// The archive is declared after the buffer, so it is destroyed first and its device pointer stays
// good for its whole life.
QByteArray Store(const std::function<void(CArchive&)>& write)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CArchive ar(&buffer, ARCHIVE_STORE, ARCHIVE_TEST_PATH);
  write(ar);
  // Taken while the archive still exists, so the tests count on each write having reached the
  // buffer by now, not on the destructor.
  return buffer.data();
}

// Leaves the device where reading stopped, so a caller can check that nothing was left over.
// Exceptions pass through to CauseOf.
QString LoadText(QIODevice& device)
{
  CArchive ar(&device, ARCHIVE_LOAD, ARCHIVE_TEST_PATH);
  QString str;
  ar >> str;
  return str;
}

QString LoadText(const QByteArray& bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return LoadText(buffer);
}

// The cause the operation failed with, or -1 when it did not fail.
int CauseOf(const std::function<void()>& operation)
{
  // Other exception types are not caught and would end the test run's current call.
  try {
    operation();
  } catch (const CArchiveException& e) {
    // A failure must also name the archive's file. A wrong path gives -2, to tell it from the -1
    // of no failure.
    if (e.m_strFileName != ARCHIVE_TEST_PATH)
      return -2;
    return e.m_cause;
  }
  return -1;
}

} // namespace

// m_settings is constructed with the test object, before any slot runs, so the first QSettings
// already sees the temporary directory.
class TestArchive : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(m_settings.IsValid()); }
  // Qt Test calls this before each function and each data row, so a code page set by one
  // codePageSetting row cannot reach the next test.
  void init() { CPrivateSettings::SetCodePage(QString()); }
  void mode();
  void numbersLittleEndian();
  void textPrefix_data();
  void textPrefix();
  void textBytes_data();
  void textBytes();
  void readerAcceptsEveryPrefix_data();
  void readerAcceptsEveryPrefix();
  void notUtf8IsWindows1252_data();
  void notUtf8IsWindows1252();
  void codePageSetting_data();
  void codePageSetting();
  void longTextFromSequentialDevice();
  void block();
  void badData_data();
  void badData();
  void wrongDirection();
  void refusedWrite();

private:
  CPrivateSettings m_settings;
};

// The buffer is never opened: the direction comes from the constructor argument alone. The loading
// archive also shows that the path may be left out.
void TestArchive::mode()
{
  QBuffer buffer;
  CArchive storing(&buffer, ARCHIVE_STORE, ARCHIVE_TEST_PATH);
  CArchive loading(&buffer, ARCHIVE_LOAD);
  QVERIFY(storing.IsStoring() && !storing.IsLoading());
  QVERIFY(loading.IsLoading() && !loading.IsStoring());
  QCOMPARE(storing.GetFilePath(), ARCHIVE_TEST_PATH);
  QCOMPARE(storing.GetDevice(), &buffer);
}

// Writes one value of each type without padding, 26 bytes in all, then reads them in the same
// order. For example 9600 is 0x2580 and becomes 80 25 00 00, and 1.5 is stored as an 8-byte IEEE
// double.
void TestArchive::numbersLittleEndian()
{
  const QByteArray bytes = Store([](CArchive& ar) {
    ar << quint8(0xAB) << qint8(-2) << quint16(0x1234) << qint16(-2) << quint32(0x12345678) << qint32(-2)
       << quint32(9600) << 1.5;
  });
  QCOMPARE(bytes.toHex(' '), QByteArray("ab fe 34 12 fe ff 78 56 34 12 fe ff ff ff 80 25 00 00 "
                                        "00 00 00 00 00 00 f8 3f"));

  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  quint8 n8 = 0;
  qint8 s8 = 0;
  quint16 n16 = 0;
  qint16 s16 = 0;
  quint32 n32 = 0;
  qint32 s32 = 0;
  quint32 nBaud = 0;
  double d = 0;
  ar >> n8 >> s8 >> n16 >> s16 >> n32 >> s32 >> nBaud >> d;
  QCOMPARE(n8, quint8(0xAB));
  QCOMPARE(s8, qint8(-2));
  QCOMPARE(n16, quint16(0x1234));
  QCOMPARE(s16, qint16(-2));
  QCOMPARE(n32, quint32(0x12345678));
  QCOMPARE(s32, qint32(-2));
  QCOMPARE(nBaud, quint32(9600));
  QCOMPARE(d, 1.5);
  // Each read must take exactly as many bytes as its write produced.
  QVERIFY(buffer.atEnd());
}

// The writer picks the shortest prefix: one byte up to 254, ff and 16 bits up to 65533, then ff ff
// ff and 32 bits. 65534 is 0xfffe, which after ff would look like the wide marker ff fe ff, and
// 65535 is the 16-bit value that announces 32 bits, so both need the long form. 100000 is 0x186a0,
// hence a0 86 01 00.
void TestArchive::textPrefix_data()
{
  QTest::addColumn<int>("nLength");
  QTest::addColumn<QByteArray>("prefix");
  QTest::newRow("empty") << 0 << QByteArray("00");
  QTest::newRow("254") << 254 << QByteArray("fe");
  QTest::newRow("255") << 255 << QByteArray("ff ff 00");
  QTest::newRow("65533") << 65533 << QByteArray("ff fd ff");
  QTest::newRow("65534") << 65534 << QByteArray("ff ff ff fe ff 00 00");
  QTest::newRow("65535") << 65535 << QByteArray("ff ff ff ff ff 00 00");
  QTest::newRow("65536") << 65536 << QByteArray("ff ff ff 00 00 01 00");
  QTest::newRow("100000") << 100000 << QByteArray("ff ff ff a0 86 01 00");
}

void TestArchive::textPrefix()
{
  QFETCH(int, nLength);
  QFETCH(QByteArray, prefix);
  const QString str(nLength, u'x');
  const QByteArray bytes = Store([&](CArchive& ar) { ar << str; });
  // fromHex skips the spaces, so "ff ff 00" counts as 3 bytes.
  const qsizetype nPrefix = QByteArray::fromHex(prefix).size();
  QCOMPARE(bytes.left(nPrefix).toHex(' '), prefix);
  // The letter x takes one byte, so the text adds exactly nLength.
  QCOMPARE(bytes.size(), nPrefix + nLength);
  QCOMPARE(LoadText(bytes), str);
}

// The bytes begin with the length: 0d for the 13 characters of the signature. Some literals are
// split because a hex escape such as \xbc would otherwise take in the following d.
void TestArchive::textBytes_data()
{
  QTest::addColumn<QString>("str");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("signature") << "RV3100-000001" << QByteArray("0d5256333130302d303030303031");
  QTest::newRow("Windows-1252") << QString::fromUtf8("Waage S\xc3\xbc"
                                                     "d")
                                << QByteArray("0957616167652053fc64");
  QTest::newRow("euro sign") << QString::fromUtf8("\xe2\x82\xac") << QByteArray("0180");
  // Code 0x81 has no character in Windows-1252, so it is stored as the same byte and read back
  // unchanged.
  QTest::newRow("code Windows-1252 leaves undefined") << QString(QChar(0x81)) << QByteArray("0181");
  // Characters Windows-1252 has no byte for: the wide form, its length in UTF-16 units.
  QTest::newRow("wide form") << QString::fromUtf8("\xc5\x81\xc3\xb3"
                                                  "d\xc5\xba")
                             << QByteArray("fffeff044101f30064007a01");
  // U+1F404 is the surrogate pair d83d dc04, so the length is 2 and the units follow low byte
  // first.
  QTest::newRow("wide form, outside the BMP")
      << QString::fromUtf8("\xf0\x9f\x90\x84") << QByteArray("fffeff023dd804dc");
  // Byte 80 already means the euro sign, so U+0080 cannot use it and goes out in the wide form.
  QTest::newRow("wide form, other C1 control") << QString(QChar(0x80)) << QByteArray("fffeff018000");
  QTest::newRow("wide form, lone surrogate") << QString(QChar(0xd800)) << QByteArray("fffeff0100d8");
}

void TestArchive::textBytes()
{
  QFETCH(QString, str);
  QFETCH(QByteArray, bytes);
  QCOMPARE(Store([&](CArchive& ar) { ar << str; }).toHex(), bytes);
  QCOMPARE(LoadText(QByteArray::fromHex(bytes)), str);
}

// The writer uses the shortest prefix, but the reader must take longer ones too: ff 03 00 and ff
// ff ff 03 00 00 00 both mean 3. After the wide marker the length has its own prefix, so ff 02 00
// there means 2 units.
void TestArchive::readerAcceptsEveryPrefix_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("str");
  QTest::newRow("16-bit form for a short text") << QByteArray("ff0300616263") << "abc";
  QTest::newRow("32-bit form for a short text") << QByteArray("ffffff03000000616263") << "abc";
  QTest::newRow("empty in the 16-bit form") << QByteArray("ff0000") << "";
  QTest::newRow("wide text") << QByteArray("fffeff024100e900") << QString::fromUtf8("A\xc3\xa9");
  QTest::newRow("wide text, 16-bit length")
      << QByteArray("fffeffff02004100ac20") << QString::fromUtf8("A\xe2\x82\xac");
}

void TestArchive::readerAcceptsEveryPrefix()
{
  QFETCH(QByteArray, bytes);
  QFETCH(QString, str);
  QBuffer buffer;
  buffer.setData(QByteArray::fromHex(bytes));
  buffer.open(QIODevice::ReadOnly);
  QCOMPARE(LoadText(buffer), str);
  // A prefix read with the wrong width would leave bytes behind or run short.
  QVERIFY(buffer.atEnd());
}

// Bytes that form valid UTF-8 are read as such; otherwise the whole text is read as Windows-1252.
// Overlong forms, encoded surrogates and cut sequences count as invalid, so c0 af gives two
// characters, not a slash.
void TestArchive::notUtf8IsWindows1252_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("str");
  QTest::newRow("Latin-1 letter") << QByteArray("064dfc6c6c6572") << QString::fromUtf8("M\xc3\xbcller");
  QTest::newRow("the 0x80 row") << QByteArray("04808a9f99")
                                << QString::fromUtf8("\xe2\x82\xac\xc5\xa0\xc5\xb8\xe2\x84\xa2");
  QTest::newRow("codes Windows leaves undefined")
      << QByteArray("05818d8f909d") << QString::fromUtf8("\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d");
  QTest::newRow("overlong UTF-8") << QByteArray("02c0af") << QString::fromUtf8("\xc3\x80\xc2\xaf");
  QTest::newRow("encoded surrogate") << QByteArray("03eda080")
                                     << QString::fromUtf8("\xc3\xad\xc2\xa0\xe2\x82\xac");
  QTest::newRow("cut sequence") << QByteArray("0241c3") << QString::fromUtf8("A\xc3\x83");
  QTest::newRow("valid UTF-8 stays UTF-8") << QByteArray("02c3bc") << QString::fromUtf8("\xc3\xbc");
  // The explicit length 3 is needed, since fromLatin1 would otherwise stop at the NUL.
  QTest::newRow("NUL byte kept") << QByteArray("03610062") << QString::fromLatin1("a\0b", 3);
}

void TestArchive::notUtf8IsWindows1252()
{
  QFETCH(QByteArray, bytes);
  QFETCH(QString, str);
  QCOMPARE(LoadText(QByteArray::fromHex(bytes)), str);
}

// A code page may be given as a number or a name, and an unknown name falls back to Windows-1252.
// The prefix counts bytes, not characters: the two characters of the 932 row take 4 bytes.
void TestArchive::codePageSetting_data()
{
  QTest::addColumn<QString>("codePage");
  QTest::addColumn<QString>("str");
  QTest::addColumn<QByteArray>("bytes");
  const QString strLodz = QString::fromUtf8("\xc5\x81\xc3\xb3"
                                            "d\xc5\xba");
  const QString strSued = QString::fromUtf8("S\xc3\xbc"
                                            "d");
  QTest::newRow("number") << "1250" << strLodz << QByteArray("04a3f3649f");
  QTest::newRow("iconv name") << "windows-1250" << strLodz << QByteArray("04a3f3649f");
  QTest::newRow("same byte in both") << "CP1250" << strSued << QByteArray("0353fc64");
  // One character without a byte in the code page puts the whole text in the wide form, the plain
  // r included.
  QTest::newRow("not in that code page")
      << "1250" << QString::fromUtf8("\xc3\x86r\xc3\xb8") << QByteArray("fffeff03c6007200f800");
  QTest::newRow("double-byte") << "932" << QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")
                               << QByteArray("0493fa967b");
  QTest::newRow("1252 by its iconv name") << "windows-1252" << QString(QChar(0x81)) << QByteArray("0181");
  QTest::newRow("unknown name: Windows-1252") << "no-such-code-page" << strSued << QByteArray("0353fc64");
  QTest::newRow("ASCII") << "1250"
                         << "COM1" << QByteArray("04434f4d31");
}

void TestArchive::codePageSetting()
{
  QFETCH(QString, codePage);
  QFETCH(QString, str);
  QFETCH(QByteArray, bytes);
  // Set before either archive is made, so that writing and reading both use it.
  CPrivateSettings::SetCodePage(codePage);
  QCOMPARE(Store([&](CArchive& ar) { ar << str; }).toHex(), bytes);
  QCOMPARE(LoadText(QByteArray::fromHex(bytes)), str);
  // A byte the code page leaves undefined stands for itself.
  if (codePage == QLatin1String("1250"))
    QCOMPARE(LoadText(QByteArray::fromHex("024181")), QString::fromUtf8("A\xc2\x81"));
}

void TestArchive::longTextFromSequentialDevice()
{
  // Longer than one read piece, so the text is put together from several.
  QString str(200000, u'a');
  // Stored as the single byte e9 before an a, which is not valid UTF-8. It lies far from the
  // start, so the encoding must be judged on the whole text and not on its first piece.
  str[150000] = QChar(0x00e9);
  CSequentialSource source(Store([&](CArchive& ar) { ar << str; }));
  QCOMPARE(LoadText(source), str);
}

// Write adds no length prefix, so the reader has to know the size.
void TestArchive::block()
{
  const char out[5] = {1, 0, char(0xff), 2, 3};
  const QByteArray bytes = Store([&](CArchive& ar) { ar.Write(out, sizeof out); });
  QCOMPARE(bytes, QByteArray(out, sizeof out));

  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD, ARCHIVE_TEST_PATH);
  char in[4] = {};
  ar.Read(in, sizeof in);
  QCOMPARE(QByteArray(in, sizeof in), bytes.left(4));
  // One byte of the five is left, so asking for two fails.
  QCOMPARE(CauseOf([&] { ar.Read(in, 2); }), int(CArchiveException::endOfFile));
}

// Lengths here claim more than is there: ff fd ff announces 65533 bytes and two follow. The
// sequential rows have no size to check against, so the end is found only by reading.
void TestArchive::badData_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("bSequential");
  QTest::addColumn<int>("nCause");
  const int eof = CArchiveException::endOfFile;
  QTest::newRow("nothing") << QByteArray("") << false << eof;
  QTest::newRow("text shorter than its length") << QByteArray("05616263") << false << eof;
  QTest::newRow("cut in the 16-bit length") << QByteArray("ff01") << false << eof;
  QTest::newRow("cut in the 32-bit length") << QByteArray("ffffff0100") << false << eof;
  QTest::newRow("16-bit length past the end") << QByteArray("fffdff6162") << false << eof;
  QTest::newRow("largest length") << QByteArray("ffffffffffffff6162") << false << eof;
  QTest::newRow("largest length, no size") << QByteArray("ffffffffffffff6162") << true << eof;
  QTest::newRow("largest wide length") << QByteArray("fffeffffffffffffff4100") << false << eof;
  QTest::newRow("largest wide length, no size") << QByteArray("fffeffffffffffffff4100") << true << eof;
  // One unit needs two bytes and only 41 is there.
  QTest::newRow("odd byte of a wide text") << QByteArray("fffeff0141") << false << eof;
  QTest::newRow("cut after the wide marker") << QByteArray("fffeff") << false << eof;
  // A second marker where the length belongs is a format error, not an early end.
  QTest::newRow("wide marker twice") << QByteArray("fffefffffeff0141") << false
                                     << int(CArchiveException::badSchema);
}

void TestArchive::badData()
{
  QFETCH(QByteArray, bytes);
  QFETCH(bool, bSequential);
  QFETCH(int, nCause);
  QBuffer buffer;
  buffer.setData(QByteArray::fromHex(bytes));
  buffer.open(QIODevice::ReadOnly);
  CSequentialSource source(QByteArray::fromHex(bytes));
  // The cast gives both branches the common type QIODevice; the two classes have no other
  // conversion between them.
  QIODevice& device = bSequential ? static_cast<QIODevice&>(source) : buffer;
  QCOMPARE(CauseOf([&] { LoadText(device); }), nCause);
}

// The buffer allows both directions, so each refusal comes from the archive's own mode. The cause
// names that mode: writing to a loading archive gives readOnly.
void TestArchive::wrongDirection()
{
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  CArchive loading(&buffer, ARCHIVE_LOAD, ARCHIVE_TEST_PATH);
  CArchive storing(&buffer, ARCHIVE_STORE, ARCHIVE_TEST_PATH);
  const int readOnly = CArchiveException::readOnly;
  const int writeOnly = CArchiveException::writeOnly;
  QCOMPARE(CauseOf([&] { loading << quint32(1); }), readOnly);
  QCOMPARE(CauseOf([&] { loading << QStringLiteral("x"); }), readOnly);
  QCOMPARE(CauseOf([&] { loading.Write("x", 1); }), readOnly);
  QString str;
  quint8 n = 0;
  QCOMPARE(CauseOf([&] { storing >> n; }), writeOnly);
  QCOMPARE(CauseOf([&] { storing >> str; }), writeOnly);
  QCOMPARE(CauseOf([&] { storing.Read(&n, 1); }), writeOnly);
  // The refused writes must not have left a single byte.
  QCOMPARE(buffer.size(), 0);
}

// Here the archive's direction is right and the device refuses, which is reported as
// genericException.
void TestArchive::refusedWrite()
{
  QBuffer buffer;
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_STORE, ARCHIVE_TEST_PATH);
  // QIODevice prints this warning when written to. It must be announced before the write, and the
  // test fails if it does not appear.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ReadOnly device"));
  QCOMPARE(CauseOf([&] { ar << quint32(1); }), int(CArchiveException::genericException));
}

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
