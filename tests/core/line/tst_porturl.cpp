/*
 * Checks how a port name is split into scheme, host and port number, and which message a malformed
 * name gets. parse_data fills a table and Qt Test runs parse once for each row, so a new case
 * needs only a new row. Each row states the complete outcome, including what the host and port
 * read after an error.
 */
#include "core/CoreStrings.h"
#include "core/line/PortUrl.h"

#include <QTest>

class TestPortUrl : public QObject
{
  Q_OBJECT

private slots:
  void parse_data();
  void parse();
};

void TestPortUrl::parse_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("scheme");
  QTest::addColumn<QString>("host");
  QTest::addColumn<int>("port");
  QTest::addColumn<int>("error"); // string id of the message, 0 for a valid name

  // The scheme column is an int, so the enumerators are converted once here and parse converts the
  // result the same way.
  const int nDevice = CPortUrl::PORT_DEVICE;
  const int nSocket = CPortUrl::PORT_SOCKET;
  const int nRfc = CPortUrl::PORT_RFC2217;
  QTest::newRow("COM name") << "COM1" << nDevice << "" << 0 << 0;
  QTest::newRow("device path") << "/dev/ttyUSB0" << nDevice << "" << 0 << 0;
  // Only the socket and rfc2217 prefixes select a network port. Another scheme is no error: the
  // whole name stays a device path.
  QTest::newRow("other scheme is a path") << "tcp://host:1" << nDevice << "" << 0 << 0;
  QTest::newRow("raw IPv4") << "socket://127.0.0.1:4001" << nSocket << "127.0.0.1" << 4001 << 0;
  QTest::newRow("scheme in capitals") << "SOCKET://127.0.0.1:7" << nSocket << "127.0.0.1" << 7 << 0;
  QTest::newRow("rfc2217 host name") << "rfc2217://ds-hall3:2001" << nRfc << "ds-hall3" << 2001 << 0;
  // The brackets only separate the address from the port and are not part of the host. 65535 is
  // the highest port accepted.
  QTest::newRow("IPv6 in brackets") << "rfc2217://[::1]:65535" << nRfc << "::1" << 65535 << 0;
  QTest::newRow("IPv6 full") << "socket://[fe80::1:2]:1" << nSocket << "fe80::1:2" << 1 << 0;
  // A refused name keeps its scheme, but its host is empty and its port 0, even where the host was
  // readable as it is here.
  QTest::newRow("missing port") << "socket://127.0.0.1" << nSocket << "" << 0 << int(IDS_PORT_URL_NO_PORT);
  QTest::newRow("empty port") << "socket://127.0.0.1:" << nSocket << "" << 0 << int(IDS_PORT_URL_NO_PORT);
  QTest::newRow("IPv6 without port") << "rfc2217://[::1]" << nRfc << "" << 0 << int(IDS_PORT_URL_NO_PORT);
  QTest::newRow("missing host") << "socket://:4001" << nSocket << "" << 0 << int(IDS_PORT_URL_NO_HOST);
  // Host and port are both missing here, and the missing host is the one reported.
  QTest::newRow("nothing after scheme") << "rfc2217://" << nRfc << "" << 0 << int(IDS_PORT_URL_NO_HOST);
  QTest::newRow("empty brackets") << "socket://[]:1" << nSocket << "" << 0 << int(IDS_PORT_URL_IPV6);
  QTest::newRow("port 0") << "socket://h:0" << nSocket << "" << 0 << int(IDS_PORT_URL_PORT_RANGE);
  QTest::newRow("port 65536") << "socket://h:65536" << nSocket << "" << 0 << int(IDS_PORT_URL_PORT_RANGE);
  // Twenty digits do not fit in 64 bits, so the number must be refused as out of range and not
  // wrap to some valid port.
  QTest::newRow("port of many digits")
      << "socket://h:99999999999999999999" << nSocket << "" << 0 << int(IDS_PORT_URL_PORT_RANGE);
  // The minus counts as part of a number, so -1 is out of range, while 40a and x are reported as
  // trailing text.
  QTest::newRow("negative port") << "socket://h:-1" << nSocket << "" << 0 << int(IDS_PORT_URL_PORT_RANGE);
  QTest::newRow("port with letters") << "socket://h:40a" << nSocket << "" << 0 << int(IDS_PORT_URL_TRAILING);
  QTest::newRow("port not a number") << "socket://h:x" << nSocket << "" << 0 << int(IDS_PORT_URL_TRAILING);
  QTest::newRow("path after port") << "socket://h:4001/x" << nSocket << "" << 0 << int(IDS_PORT_URL_TRAILING);
  QTest::newRow("options after port")
      << "rfc2217://h:4001?logging=debug" << nRfc << "" << 0 << int(IDS_PORT_URL_TRAILING);
  // Without brackets nothing tells whether 4001 is the port or the last group of the address.
  QTest::newRow("IPv6 without brackets")
      << "socket://::1:4001" << nSocket << "" << 0 << int(IDS_PORT_URL_IPV6_BRACKETS);
  QTest::newRow("unclosed bracket") << "socket://[::1:4001" << nSocket << "" << 0
                                    << int(IDS_PORT_URL_BRACKET);
  // Brackets are for IPv6 only, so an IPv4 address in them gets the same message as empty
  // brackets.
  QTest::newRow("IPv4 in brackets") << "socket://[127.0.0.1]:1" << nSocket << "" << 0
                                    << int(IDS_PORT_URL_IPV6);
  QTest::newRow("text after bracket")
      << "socket://[::1]x:1" << nSocket << "" << 0 << int(IDS_PORT_URL_TRAILING);
  QTest::newRow("path as host") << "socket://a/b:1" << nSocket << "" << 0 << int(IDS_PORT_URL_TRAILING);
}

void TestPortUrl::parse()
{
  QFETCH(QString, name);
  QFETCH(int, scheme);
  QFETCH(QString, host);
  QFETCH(int, port);
  QFETCH(int, error);
  const CPortUrl url = CPortUrl::Parse(name);
  QCOMPARE(int(url.GetScheme()), scheme);
  QCOMPARE(url.GetHost(), host);
  QCOMPARE(int(url.GetPort()), port);
  QCOMPARE(url.IsValid(), error == 0);
  // Each message names the port as the user typed it, so the user sees which one is meant.
  QCOMPARE(url.GetError(), error == 0 ? QString() : CoreString(error).arg(name));
  // The comparison above would also pass for a message text with no place for the name; this check
  // would not.
  if (error != 0)
    QVERIFY(url.GetError().startsWith(name));
}

QTEST_GUILESS_MAIN(TestPortUrl)
#include "tst_porturl.moc"
