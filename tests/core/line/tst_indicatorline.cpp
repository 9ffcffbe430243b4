// The line's settings, its stored form, and its reads and exchanges without a worker.
#include "core/doc/Archive.h"
#include "core/line/IndicatorLine.h"
#include "core/line/RequestText.h"
#include "tests/core/line/PtyPeer.h"
#include "tests/core/line/ScriptedTransport.h"

#include <QBuffer>
#include <QTest>

namespace {

// The setter that a row of setterReopens_data calls; each value needs its case in the switch of
// setterReopens.
enum Setter { SET_PORT, SET_BAUD, SET_PARITY, SET_REPLY_TIMEOUT, SET_EOL_DELAY };

// A line on a scripted transport, and that transport to look at.
struct CScriptedLine
{
  CScriptedLine()
  {
    auto pOwned = std::make_unique<CScriptedTransport>();
    // Taken before the move, which leaves pOwned null. The line owns the transport from then on,
    // so pTransport must not be used after pLine is gone.
    pTransport = pOwned.get();
    pLine = std::make_unique<CIndicatorLine>(std::move(pOwned));
  }
  CScriptedTransport* pTransport;
  std::unique_ptr<CIndicatorLine> pLine;
};

} // namespace

// Lets a Setter be stored in the test table and fetched again. The macro specialises a Qt template
// and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setter)

class TestIndicatorLine : public QObject
{
  Q_OBJECT

private slots:
  void defaults();
  void parityDecidesDataBits();
  void setterReopens_data();
  void setterReopens();
  void reopenFailureLeavesLineOffline();
  void storedForm();
  void loadingSetsFlagWithoutOpening();
  void offlineLineNeitherReadsNorWrites();
  void missingPortStaysOffline();
  void portHeldByAnotherProgram();
  void readBufferedReadsPortOnlyWhenShort();
  void receiveBufferKeepsTheNewestBytes();
  void framedReadRules_data();
  void framedReadRules();
  void framedReadGivesUpAfterTenPolls();
  void rawReadQuietRule_data();
  void rawReadQuietRule();
};

// storedForm depends on these defaults too: its first byte string is that of an untouched line.
void TestIndicatorLine::defaults()
{
  CIndicatorLine line;
  QVERIFY(!line.IsOnline());
  QCOMPARE(line.GetPortName(), QStringLiteral("COM1"));
  QCOMPARE(line.GetBaudRate(), 9600u);
  QCOMPARE(line.GetParity(), quint8(0));
  QCOMPARE(line.GetDataBits(), quint8(8));
  QCOMPARE(line.GetReplyTimeout(), 50u);
  QCOMPARE(line.GetEolDelay(), 50u);
  QCOMPARE(line.GetRawReplyLimit(), 5000u);
  QCOMPARE(line.GetPollStep(), 6u);
  QVERIFY(!line.IsWorkerRunning());
}

// Parity 0 comes last because 8 data bits is also the default: only going back from 7 shows that
// the setter works the number out again.
void TestIndicatorLine::parityDecidesDataBits()
{
  CIndicatorLine line;
  QVERIFY(line.SetParity(2));
  QCOMPARE(line.GetDataBits(), quint8(7));
  QVERIFY(line.SetParity(1));
  QCOMPARE(line.GetDataBits(), quint8(7));
  QVERIFY(line.SetParity(0));
  QCOMPARE(line.GetDataBits(), quint8(8));
}

void TestIndicatorLine::setterReopens_data()
{
  QTest::addColumn<Setter>("setter");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<bool>("reopens");
  QTest::newRow("same port") << SET_PORT << QVariant(QStringLiteral("COM1")) << false;
  // Names are compared with case, so com1 counts as another port than COM1.
  QTest::newRow("port differing in case") << SET_PORT << QVariant(QStringLiteral("com1")) << true;
  QTest::newRow("same speed") << SET_BAUD << QVariant(9600u) << false;
  QTest::newRow("new speed") << SET_BAUD << QVariant(19200u) << true;
  QTest::newRow("same parity") << SET_PARITY << QVariant(0u) << false;
  QTest::newRow("new parity") << SET_PARITY << QVariant(2u) << true;
  QTest::newRow("reply timeout") << SET_REPLY_TIMEOUT << QVariant(200u) << false;
  QTest::newRow("EOL delay") << SET_EOL_DELAY << QVariant(200u) << false;
}

void TestIndicatorLine::setterReopens()
{
  QFETCH(Setter, setter);
  QFETCH(QVariant, value);
  QFETCH(bool, reopens);
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  QVERIFY(line.OpenPort());
  QCOMPARE(scripted.pTransport->m_nOpens, 1);

  bool bResult = false;
  switch (setter) {
  case SET_PORT:
    bResult = line.SetPortName(value.toString());
    break;
  case SET_BAUD:
    bResult = line.SetBaudRate(value.toUInt());
    break;
  case SET_PARITY:
    bResult = line.SetParity(quint8(value.toUInt()));
    break;
  case SET_REPLY_TIMEOUT:
    bResult = line.SetReplyTimeout(value.toUInt());
    break;
  case SET_EOL_DELAY:
    bResult = line.SetEolDelay(value.toUInt());
    break;
  }
  QVERIFY(bResult);
  QVERIFY(line.IsOnline());
  QCOMPARE(scripted.pTransport->m_nOpens, reopens ? 2 : 1);
  // The port is opened with what the line now holds.
  const CPortSettings& opened = scripted.pTransport->m_settings;
  QCOMPARE(opened.m_strDevice, line.GetPortName());
  QCOMPARE(opened.m_nBaudRate, line.GetBaudRate());
  QCOMPARE(opened.m_nParity, line.GetParity());
  QCOMPARE(opened.m_nDataBits, line.GetDataBits());
  QVERIFY(opened.m_bDirectionControl);
}

void TestIndicatorLine::reopenFailureLeavesLineOffline()
{
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  QVERIFY(line.OpenPort());
  scripted.pTransport->m_bOpenSucceeds = false;
  // 4800 differs from the 9600 in use, so the setter reopens the port. It reports the failed
  // opening and leaves the line off-line, yet keeps the new speed.
  QVERIFY(!line.SetBaudRate(4800));
  QVERIFY(!line.IsOnline());
  QCOMPARE(line.GetBaudRate(), 4800u);
  // Off-line, a change is only stored.
  QVERIFY(line.SetPortName(QStringLiteral("COM2")));
  QCOMPARE(scripted.pTransport->m_nOpens, 2);
}

void TestIndicatorLine::storedForm()
{
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, ARCHIVE_STORE);
    line.Serialize(ar);
  }
  // The order is EOL delay, on-line flag, reply timeout, data bits, port name after a length byte,
  // parity and speed. Numbers stand low byte first: 80 25 00 00 is 0x2580, or 9600. Changing the
  // order or a width would make lines stored earlier unreadable.
  QCOMPARE(bytes.toHex(' '),
           QByteArray("32 00 00 00 00 00 00 00 32 00 00 00 08 04 43 4f 4d 31 00 80 25 00 00"));

  QVERIFY(line.SetParity(1));
  QVERIFY(line.SetEolDelay(7));
  QVERIFY(line.OpenPort());
  bytes.clear();
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, ARCHIVE_STORE);
    line.Serialize(ar);
  }
  // Four places differ from the first form: the EOL delay, the flag, which OpenPort set, the
  // parity, and the data bits that follow from it.
  QCOMPARE(bytes.toHex(' '),
           QByteArray("07 00 00 00 01 00 00 00 32 00 00 00 07 04 43 4f 4d 31 01 80 25 00 00"));
}

void TestIndicatorLine::loadingSetsFlagWithoutOpening()
{
  // fromHex skips the spaces, which only part the fields. c8 is the reply timeout of 200, and
  // 004b0000 is 0x4b00, the speed of 19200.
  QByteArray bytes = QByteArray::fromHex("0a000000 01000000 c8000000 07 0a2f6465762f7474793031 02 004b0000");
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  CArchive ar(&buffer, ARCHIVE_LOAD);
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  line.Serialize(ar);
  QCOMPARE(line.GetEolDelay(), 10u);
  QCOMPARE(line.GetReplyTimeout(), 200u);
  QCOMPARE(line.GetDataBits(), quint8(7));
  QCOMPARE(line.GetPortName(), QStringLiteral("/dev/tty01"));
  QCOMPARE(line.GetParity(), quint8(2));
  QCOMPARE(line.GetBaudRate(), 19200u);
  QVERIFY(line.IsOnline());
  QCOMPARE(scripted.pTransport->m_nOpens, 0);
  // On-line by the loaded flag alone, the line must still open its port here rather than take it
  // as open already.
  QVERIFY(line.OpenPort());
  QCOMPARE(scripted.pTransport->m_nOpens, 1);
  QCOMPARE(scripted.pTransport->m_settings.m_strDevice, QStringLiteral("/dev/tty01"));
}

void TestIndicatorLine::offlineLineNeitherReadsNorWrites()
{
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  scripted.pTransport->ArriveAt(0, "abc");
  char buffer[8];
  QCOMPARE(line.ReadAvailable(), 0);
  QCOMPARE(line.ReadBuffered(buffer, sizeof buffer), 0);
  QVERIFY(!line.WritePort("x", 1));
  line.Send("?S");
  // The transport records writes even while it is closed, so an empty record shows that the line
  // itself held back both the WritePort and the Send.
  QVERIFY(scripted.pTransport->m_written.isEmpty());
  QCOMPARE(scripted.pTransport->m_nPolls, 0);
}

void TestIndicatorLine::missingPortStaysOffline()
{
  CIndicatorLine line;
  QVERIFY(line.SetPortName(QStringLiteral("/dev/wevo-no-such-port")));
  QVERIFY(!line.OpenPort());
  QVERIFY(!line.IsOnline());
}

void TestIndicatorLine::portHeldByAnotherProgram()
{
  // Declared first, the peer is destroyed last and keeps the slave's path in being for both lines.
  // The two lines share one process, so the hold on a port has to work between them as well.
  CPtyPeer peer;
  CIndicatorLine holder;
  CIndicatorLine line;
  QVERIFY(holder.SetPortName(peer.SlavePath()));
  QVERIFY(line.SetPortName(peer.SlavePath()));
  QVERIFY(holder.OpenPort());
  QVERIFY(!line.OpenPort());
  QVERIFY(!line.IsOnline());
  holder.ClosePort();
  QVERIFY(line.OpenPort());
}

void TestIndicatorLine::readBufferedReadsPortOnlyWhenShort()
{
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  QVERIFY(line.OpenPort());
  scripted.pTransport->ArriveAt(0, "0123456789");
  scripted.pTransport->ArriveAt(1, "abcde");
  QCOMPARE(line.ReadAvailable(), 10);

  char buffer[4999];
  QCOMPARE(line.ReadBuffered(buffer, 4), 4);
  QCOMPARE(scripted.pTransport->m_nPolls, 1);
  QCOMPARE(QByteArray(buffer, 4), QByteArray("0123"));

  // The request for 4 was met from the buffer without a poll. Now six bytes are left, fewer than
  // asked for, so the port is polled once and its five bytes follow them: 11 in all.
  QCOMPARE(line.ReadBuffered(buffer, 4999), 11);
  QCOMPARE(scripted.pTransport->m_nPolls, 2);
  QCOMPARE(QByteArray(buffer, 11), QByteArray("456789abcde"));
  QCOMPARE(line.ReadBuffered(buffer, 4999), 0);
}

void TestIndicatorLine::receiveBufferKeepsTheNewestBytes()
{
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  QVERIFY(line.OpenPort());
  line.SetEolDelay(0);
  // Talk with line ends but never a line start: no framed read can take any of it.
  const QByteArray chunk = QByteArray(999, 'x') + '\r';
  // With its CR a chunk has 1000 bytes, so 70 of them bring 70,000; the limit must lie below that
  // for the test to see bytes dropped.
  for (int nPoll = 0; nPoll < 70; ++nPoll)
    scripted.pTransport->ArriveAt(nPoll, chunk);
  QByteArray strReply;
  // A failed read polls the port too, so the loop ends once all the chunks have been fetched.
  while (scripted.pTransport->m_nPolls < 70)
    QVERIFY(!line.ReadFramedReply(strReply));
  QVERIFY(line.ReadRawReply(strReply));
  QCOMPARE(strReply.size(), LINE_RX_BUFFER_LIMIT);
  QVERIFY(strReply.endsWith(chunk));
}

void TestIndicatorLine::framedReadRules_data()
{
  QTest::addColumn<QByteArray>("buffer");
  QTest::addColumn<bool>("read");
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<QByteArray>("rest");

  // The literal is split after \x02 because a hex escape runs on through the hex digits behind it:
  // unsplit, the zeros of 000 would become part of the escape.
  QTest::newRow("one line with LF") << QByteArray("\x02"
                                                  "000,12\r\n")
                                    << true << QByteArray("000,12") << QByteArray();
  QTest::newRow("junk before the line")
      << QByteArray("junk\r\x02reply\r") << true << QByteArray("reply") << QByteArray();
  QTest::newRow("CR without STX") << QByteArray("junk\r") << false << QByteArray() << QByteArray("junk\r");
  // The only CR lies before the STX, so no whole line is there. The read still succeeds, with an
  // empty reply, and takes everything up to and including the STX, so a later read finds just the
  // text.
  QTest::newRow("line still coming") << QByteArray("old\r\x02part") << true << QByteArray()
                                     << QByteArray("part");
  QTest::newRow("second line stays for the next read") << QByteArray("\x02"
                                                                     "a\r\x02"
                                                                     "b\r\n")
                                                       << true << QByteArray("a")
                                                       << QByteArray("\x02"
                                                                     "b\r\n");
  QTest::newRow("only the first LF goes") << QByteArray("\x02"
                                                        "a\r\n\n")
                                          << true << QByteArray("a") << QByteArray("\n");
}

void TestIndicatorLine::framedReadRules()
{
  QFETCH(QByteArray, buffer);
  QFETCH(bool, read);
  QFETCH(QByteArray, reply);
  QFETCH(QByteArray, rest);
  CPtyPeer peer;
  CIndicatorLine line;
  QVERIFY(line.SetPortName(peer.SlavePath()));
  QVERIFY(line.OpenPort());
  line.SetEolDelay(10);
  // Written only after the port is open, since a terminal in its default mode may turn the CR into
  // an LF.
  QVERIFY(peer.Write(buffer));
  qint64 nArrived = 0;
  // The macro evaluates its expression repeatedly, so nArrived adds up what each read brought;
  // once all bytes are in, further reads add 0. Waiting for the whole buffer keeps the result from
  // depending on how the bytes were split on the way.
  QTRY_COMPARE_WITH_TIMEOUT(nArrived += line.ReadAvailable(), qint64(buffer.size()), 5000);

  // Old content must go even when the read fails: the row without an STX expects an empty reply.
  QByteArray strReply("stale");
  QCOMPARE(line.ReadFramedReply(strReply), read);
  QCOMPARE(strReply, reply);
  if (!read) {
    // A buffer that holds no line keeps failing until a raw read takes it.
    QVERIFY(!line.ReadFramedReply(strReply));
  }
  QByteArray strRest;
  QVERIFY(line.ReadRawReply(strRest));
  QCOMPARE(strRest, rest);
}

void TestIndicatorLine::framedReadGivesUpAfterTenPolls()
{
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  QVERIFY(line.OpenPort());
  line.SetEolDelay(0);
  scripted.pTransport->ArriveAt(3, "\x02"
                                   "abc");
  QByteArray strReply;
  QVERIFY(!line.ReadFramedReply(strReply));
  // One read at once and ten polls.
  QCOMPARE(scripted.pTransport->m_nPolls, 11);
  QVERIFY(strReply.isEmpty());
  // Giving up takes nothing out of the buffer: the raw read still gets the STX and the three
  // bytes.
  QVERIFY(line.ReadRawReply(strReply));
  QCOMPARE(strReply, QByteArray("\x02"
                                "abc"));
}

void TestIndicatorLine::rawReadQuietRule_data()
{
  QTest::addColumn<quint32>("eolDelay");
  QTest::addColumn<quint32>("limit");
  QTest::addColumn<int>("arrivalPoll");
  QTest::addColumn<bool>("endless");
  QTest::addColumn<int>("polls");
  QTest::addColumn<QByteArray>("reply");

  // The first read and eleven quiet polls make 12. An arrival poll of -1 means that nothing
  // arrives.
  QTest::newRow("nothing: eleven polls") << 10u << 5000u << -1 << false << 12 << QByteArray();
  QTest::newRow("in the first read: eleven quiet polls")
      << 10u << 5000u << 0 << false << 12 << QByteArray("ab");
  // The poll that brings the bytes is the first of the new eleven: polls 0 to 2, then 3 to 13,
  // make 14.
  QTest::newRow("late bytes restart the count") << 10u << 5000u << 3 << false << 14 << QByteArray("ab");
  // Each poll after the first read spends 50 / 10 = 5 of the 60, so 12 use it up; with the first
  // read that makes 13, at one x each.
  QTest::newRow("never quiet: budget of EOL delay x polls / 10")
      << 50u << 60u << -1 << true << 13 << QByteArray(13, 'x');
  // By the division alone a poll would spend nothing. Here each one spends 1, so 40 polls and the
  // first read make 41 and the read ends.
  QTest::newRow("never quiet with EOL delay 0: bounded all the same")
      << 0u << 40u << -1 << true << 41 << QByteArray(41, 'x');
}

void TestIndicatorLine::rawReadQuietRule()
{
  QFETCH(quint32, eolDelay);
  QFETCH(quint32, limit);
  QFETCH(int, arrivalPoll);
  QFETCH(bool, endless);
  QFETCH(int, polls);
  QFETCH(QByteArray, reply);
  CScriptedLine scripted;
  CIndicatorLine& line = *scripted.pLine;
  QVERIFY(line.OpenPort());
  line.SetEolDelay(eolDelay);
  line.SetRawReplyLimit(limit);
  scripted.pTransport->m_bEndless = endless;
  if (arrivalPoll >= 0)
    scripted.pTransport->ArriveAt(arrivalPoll, "ab");
  QByteArray strReply;
  QVERIFY(line.ReadRawReply(strReply));
  QCOMPARE(scripted.pTransport->m_nPolls, polls);
  QCOMPARE(strReply, reply);
}

QTEST_GUILESS_MAIN(TestIndicatorLine)
#include "tst_indicatorline.moc"
