/*
 * Checks the telnet codec without a socket: each case hands bytes to a codec and compares what
 * comes out. One table drives the receiving side, where a single input stream is split into plain
 * data, replies for the peer and COM-PORT answers, and where the option state is read afterwards.
 * The other cases cover the sending side, namely the greeting, the escaping of data and the
 * framing of a COM-PORT command. Codecs are made inside the test functions, so no negotiation
 * state passes from one row to the next.
 */
#include "core/line/TelnetCodec.h"

#include <QTest>

namespace {

// Takes ints because a constant such as 255 in a braced list of char would be a narrowing error
// where char is signed. Appending byte by byte also keeps zeros, at which a QByteArray built from
// a plain C string would stop.
QByteArray Bytes(std::initializer_list<int> bytes)
{
  QByteArray result;
  for (int nByte : bytes)
    result += char(nByte);
  return result;
}

} // namespace

// Qt Test finds the private slots by name and runs a test once for each row that the slot with the
// same name plus _data adds.
class TestTelnetCodec : public QObject
{
  Q_OBJECT

private slots:
  void feed_data();
  void feed();
  void greetingOffersAndAsks();
  void escapeDoublesEveryIac_data();
  void escapeDoublesEveryIac();
};

void TestTelnetCodec::feed_data()
{
  // Rows stream their values in the order of these columns, and feed() fetches them by the names
  // given here.
  QTest::addColumn<bool>("greeted"); // the client's greeting went out first
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QByteArray>("replies");
  QTest::addColumn<QByteArray>("answers"); // command code, value length, value, ... of each answer
  QTest::addColumn<int>("comPort");        // 1 agreed, -1 refused, 0 undecided

  const int IAC = TELNET_IAC;
  // The literal is split because a, b and c are hex digits: written in one piece, the escape would
  // swallow them.
  QTest::newRow("plain data") << false
                              << QByteArray("\x02"
                                            "abc\r\n")
                              << QByteArray("\x02"
                                            "abc\r\n")
                              << QByteArray() << QByteArray() << 0;
  QTest::newRow("doubled IAC is one data byte")
      << false << Bytes({'a', IAC, IAC, 'b', IAC, IAC}) << Bytes({'a', IAC, 'b', IAC}) << QByteArray()
      << QByteArray() << 0;
  QTest::newRow("NOP and go-ahead vanish") << false << Bytes({'a', IAC, 241, 'b', IAC, 249})
                                           << QByteArray("ab") << QByteArray() << QByteArray() << 0;
  QTest::newRow("echo offered is refused")
      << false << Bytes({IAC, TELNET_WILL, TELNET_OPT_ECHO}) << QByteArray()
      << Bytes({IAC, TELNET_DONT, TELNET_OPT_ECHO}) << QByteArray() << 0;
  QTest::newRow("echo asked for is refused")
      << false << Bytes({IAC, TELNET_DO, TELNET_OPT_ECHO}) << QByteArray()
      << Bytes({IAC, TELNET_WONT, TELNET_OPT_ECHO}) << QByteArray() << 0;
  // The second DO changes nothing, so it gets no reply. Two sides that confirmed every repeat
  // could answer each other endlessly.
  QTest::newRow("binary asked for is granted once")
      << false << Bytes({IAC, TELNET_DO, TELNET_OPT_BINARY, IAC, TELNET_DO, TELNET_OPT_BINARY})
      << QByteArray() << Bytes({IAC, TELNET_WILL, TELNET_OPT_BINARY}) << QByteArray() << 0;
  QTest::newRow("suppress go-ahead offered is taken")
      << false << Bytes({IAC, TELNET_WILL, TELNET_OPT_SGA}) << QByteArray()
      << Bytes({IAC, TELNET_DO, TELNET_OPT_SGA}) << QByteArray() << 0;
  // Without the greeting, DO BINARY earns a WILL, as in the row above. Here it answers an offer
  // already sent, so the replies stay empty.
  QTest::newRow("answers to the greeting need no answer")
      << true
      << Bytes({IAC, TELNET_DO, TELNET_OPT_BINARY, IAC, TELNET_WILL, TELNET_OPT_BINARY, IAC, TELNET_DO,
                TELNET_OPT_COM_PORT})
      << QByteArray() << QByteArray() << QByteArray() << 1;
  QTest::newRow("COM-PORT-OPTION refused") << true << Bytes({IAC, TELNET_DONT, TELNET_OPT_COM_PORT})
                                           << QByteArray() << QByteArray() << QByteArray() << -1;
  QTest::newRow("COM-PORT-OPTION refused with WONT") << true << Bytes({IAC, TELNET_WONT, TELNET_OPT_COM_PORT})
                                                     << QByteArray() << QByteArray() << QByteArray() << -1;
  // The server's WONT then only turns down its own side of the option.
  QTest::newRow("WONT after agreeing keeps the agreement")
      << true << Bytes({IAC, TELNET_DO, TELNET_OPT_COM_PORT, IAC, TELNET_WONT, TELNET_OPT_COM_PORT})
      << QByteArray() << QByteArray() << QByteArray() << 1;
  // The refusal closed the offer, so the later DO is a fresh request and does get its WILL.
  QTest::newRow("agreement after a refusal counts")
      << true << Bytes({IAC, TELNET_DONT, TELNET_OPT_COM_PORT, IAC, TELNET_DO, TELNET_OPT_COM_PORT})
      << QByteArray() << Bytes({IAC, TELNET_WILL, TELNET_OPT_COM_PORT}) << QByteArray() << 1;
  QTest::newRow("agreed option withdrawn is confirmed")
      << false << Bytes({IAC, TELNET_DO, TELNET_OPT_SGA, IAC, TELNET_DONT, TELNET_OPT_SGA}) << QByteArray()
      << Bytes({IAC, TELNET_WILL, TELNET_OPT_SGA, IAC, TELNET_WONT, TELNET_OPT_SGA}) << QByteArray() << 0;
  // The four value bytes are big-endian: 0x00004B00 is 19200. The data before and after the
  // command joins up to "xy", and an answer alone leaves the agreement undecided.
  QTest::newRow("server's speed answer")
      << true << Bytes({'x', IAC, TELNET_SB, TELNET_OPT_COM_PORT, 101, 0, 0, 0x4B, 0, IAC, TELNET_SE, 'y'})
      << QByteArray("xy") << QByteArray() << Bytes({101, 4, 0, 0, 0x4B, 0}) << 0;
  // The doubled byte counts once, so the length is 4 rather than 5, and it must not be taken for
  // the start of the closing IAC SE.
  QTest::newRow("doubled IAC inside a sub-negotiation")
      << true << Bytes({IAC, TELNET_SB, TELNET_OPT_COM_PORT, 101, 0, 0, IAC, IAC, 0, IAC, TELNET_SE})
      << QByteArray() << QByteArray() << Bytes({101, 4, 0, 0, IAC, 0}) << 0;
  QTest::newRow("other options' sub-negotiations are dropped")
      << true << Bytes({IAC, TELNET_SB, 24, 1, IAC, TELNET_SE, 'z'}) << QByteArray("z") << QByteArray()
      << QByteArray() << 0;
}

void TestTelnetCodec::feed()
{
  QFETCH(bool, greeted);
  QFETCH(QByteArray, input);
  QFETCH(QByteArray, data);
  QFETCH(QByteArray, replies);
  QFETCH(QByteArray, answers);
  QFETCH(int, comPort);
  // Whole, and one byte at a time: a command cut by the network between two reads is the same.
  for (const bool bByByte : {false, true}) {
    // A new codec for each pass keeps the options settled by the first from silencing replies in
    // the second.
    CTelnetCodec codec;
    if (greeted)
      codec.Greeting();
    QByteArray gotData;
    QByteArray gotReplies;
    if (bByByte) {
      // The buffers are shared by all the one-byte calls, so Feed has to append to them and not
      // overwrite.
      for (char c : input)
        codec.Feed(&c, 1, gotData, gotReplies);
    } else {
      codec.Feed(input.constData(), input.size(), gotData, gotReplies);
    }
    QCOMPARE(gotData, data);
    QCOMPARE(gotReplies, replies);
    QByteArray gotAnswers;
    // Flattens the answers into one array that QCOMPARE can check: command 101 with value 0, 0,
    // 0x4B, 0 becomes 101, 4, 0, 0, 0x4B, 0. The length keeps a value's end visible, but fits only
    // up to 255.
    for (const CComPortAnswer& answer : codec.TakeComPortAnswers())
      gotAnswers += char(answer.m_nCommand) + QByteArray(1, char(answer.m_value.size())) + answer.m_value;
    QCOMPARE(gotAnswers, answers);
    // Taking the answers must also remove them, or a caller would handle the same one twice.
    QVERIFY(codec.TakeComPortAnswers().empty());
    // Two checks tell three states apart: with comPort 0 both must be false.
    QCOMPARE(codec.IsComPortAgreed(), comPort == 1);
    QCOMPARE(codec.IsComPortRefused(), comPort == -1);
  }
}

void TestTelnetCodec::greetingOffersAndAsks()
{
  CTelnetCodec codec;
  const int IAC = TELNET_IAC;
  QCOMPARE(codec.Greeting(),
           Bytes({IAC, TELNET_WILL, TELNET_OPT_BINARY, IAC, TELNET_WILL, TELNET_OPT_SGA, IAC, TELNET_WILL,
                  TELNET_OPT_COM_PORT, IAC, TELNET_DO, TELNET_OPT_BINARY, IAC, TELNET_DO, TELNET_OPT_SGA}));
  // Reset forgets what was asked: the answer to an old greeting is a new request again.
  codec.Reset();
  QByteArray data;
  QByteArray replies;
  const QByteArray doBinary = Bytes({IAC, TELNET_DO, TELNET_OPT_BINARY});
  codec.Feed(doBinary.constData(), doBinary.size(), data, replies);
  QCOMPARE(replies, Bytes({IAC, TELNET_WILL, TELNET_OPT_BINARY}));
}

void TestTelnetCodec::escapeDoublesEveryIac_data()
{
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QByteArray>("wire");
  const int IAC = TELNET_IAC;
  // Split for the same reason as in feed_data: 0 and 5 would be read as part of the hex escape.
  QTest::newRow("none") << QByteArray("\x01"
                                      "05?S\r\n")
                        << QByteArray("\x01"
                                      "05?S\r\n");
  QTest::newRow("one inside") << Bytes({'a', IAC, 'b'}) << Bytes({'a', IAC, IAC, 'b'});
  // Two in a row become four, so a pair in the data is not mistaken for one already escaped.
  QTest::newRow("two in a row at the end") << Bytes({'a', IAC, IAC}) << Bytes({'a', IAC, IAC, IAC, IAC});
  QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestTelnetCodec::escapeDoublesEveryIac()
{
  QFETCH(QByteArray, data);
  QFETCH(QByteArray, wire);
  const int IAC = TELNET_IAC;
  QCOMPARE(CTelnetCodec::Escape(data.constData(), data.size()), wire);
  // What one side escapes, the other reads back unchanged.
  CTelnetCodec codec;
  QByteArray back;
  QByteArray replies;
  codec.Feed(wire.constData(), wire.size(), back, replies);
  QCOMPARE(back, data);
  // A value with 0xFF in a command is doubled the same way, between IAC SB and IAC SE.
  QCOMPARE(CTelnetCodec::ComPortCommand(1, data),
           Bytes({IAC, TELNET_SB, TELNET_OPT_COM_PORT, 1}) + wire + Bytes({IAC, TELNET_SE}));
}

// The test needs no GUI application. The moc include has to stay, as the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTelnetCodec)
#include "tst_telnetcodec.moc"
