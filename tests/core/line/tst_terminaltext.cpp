/*
 * Checks how raw line bytes are turned into terminal text, one piece at a time. CR becomes a CR LF
 * pair and LF is dropped, so a line end gives one break whether or not an LF follows it.
 */
#include "core/line/TerminalText.h"

#include <QTest>

class TestTerminalText : public QObject
{
  Q_OBJECT

private slots:
  void transform_data();
  void transform();
};

void TestTerminalText::transform_data()
{
  QTest::addColumn<QByteArray>("piece");
  QTest::addColumn<QString>("expected");

  QTest::newRow("sent command") << QByteArray("\x01"
                                              "075\r\n")
                                << QStringLiteral("[SOT]075\r\n");
  // The reply ends in a bare CR, and the LF in the expected text is added by the conversion.
  QTest::newRow("framed reply") << QByteArray("\x02"
                                              "000,12\r")
                                << QStringLiteral("[STX]000,12\r\n");
  QTest::newRow("CR LF pairs give one break each")
      << QByteArray("a\r\nb\r\n") << QStringLiteral("a\r\nb\r\n");
  QTest::newRow("lone LF disappears") << QByteArray("a\nb") << QStringLiteral("ab");
  QTest::newRow("only line feeds is empty") << QByteArray("\n\n") << QString();
  QTest::newRow("empty piece") << QByteArray() << QString();
  // Bytes map one to one to characters, as in Latin-1: 0xE9 becomes U+00E9.
  QTest::newRow("other control bytes and 8-bit bytes stay") << QByteArray("\x03"
                                                                          "\xE9")
                                                            << QString(QChar(0x03)) + QChar(0xE9);
}

void TestTerminalText::transform()
{
  QFETCH(QByteArray, piece);
  QFETCH(QString, expected);
  QCOMPARE(TerminalText(piece), expected);
}

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
