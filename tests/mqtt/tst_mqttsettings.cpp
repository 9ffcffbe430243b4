// The MQTT publisher's settings and messages, without a broker: what it accepts, what it refuses
// with which words, what it stores, and the JSON it sends.

#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/weight/WeightValue.h"
#include "leaders/mqtt/MqttConfig.h"
#include "leaders/mqtt/MqttPayload.h"
#include "leaders/mqtt/MqttPublisher.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

CWeightValue Weight(double dValue, const QString& strNumber, quint8 nUnit, bool bValid = true)
{
  CWeightValue value;
  value.m_dValue = dValue;
  value.m_strNumber = strNumber;
  value.m_nUnit = nUnit;
  value.m_strUnit = CWeightValue::UnitText(nUnit);
  value.m_nDecimals = 2;
  value.m_bValid = bValid ? 1 : 0;
  return value;
}

QString WriteFile(const QTemporaryDir& dir, const QString& strName, const QByteArray& content,
                  QFile::Permissions permissions)
{
  const QString strPath = dir.filePath(strName);
  QFile file(strPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return QString();
  file.write(content);
  file.close();
  file.setPermissions(permissions);
  return strPath;
}

} // namespace

class tst_MqttSettings : public QObject
{
  Q_OBJECT

private slots:
  void parseBroker_data();
  void parseBroker();
  void passwordFile_data();
  void passwordFile();
  void refusedSettingsChangeNothing_data();
  void refusedSettingsChangeNothing();
  void storedWithoutPassword();
  void recordMessage();

private:
  QTemporaryDir m_dir;
};

void tst_MqttSettings::parseBroker_data()
{
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("host");
  QTest::addColumn<int>("port");
  QTest::addColumn<bool>("tls");

  QTest::newRow("plain with port") << "mqtt://127.0.0.1:1884" << true << "127.0.0.1" << 1884 << false;
  QTest::newRow("plain, default port") << "mqtt://broker.plant" << true << "broker.plant" << 1883 << false;
  QTest::newRow("TLS, default port") << "mqtts://broker.plant" << true << "broker.plant" << 8883 << true;
  QTest::newRow("TLS on IPv6") << "mqtts://[::1]:9000" << true << "::1" << 9000 << true;
  QTest::newRow("other scheme") << "tcp://broker:1883" << false << "" << 0 << false;
  QTest::newRow("no scheme") << "broker:1883" << false << "" << 0 << false;
  QTest::newRow("no host") << "mqtt://:1883" << false << "" << 0 << false;
  // A password in the address would end up in the set-up file.
  QTest::newRow("user and password") << "mqtt://wevo:secret@broker:1883" << false << "" << 0 << false;
  QTest::newRow("path") << "mqtt://broker:1883/topic" << false << "" << 0 << false;
}

void tst_MqttSettings::parseBroker()
{
  QFETCH(QString, url);
  QFETCH(bool, ok);
  QString strHost;
  int nPort = 0;
  bool bTls = false;
  QCOMPARE(CMqttConfig::ParseBroker(url, strHost, nPort, bTls), ok);
  if (!ok)
    return;
  QTEST(strHost, "host");
  QTEST(nPort, "port");
  QTEST(bTls, "tls");
}

void tst_MqttSettings::passwordFile_data()
{
  QTest::addColumn<int>("permissions");
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QByteArray>("password");
  QTest::addColumn<QString>("said");

  const int nOwner = int(QFile::ReadOwner | QFile::WriteOwner);
  QTest::newRow("owner only, line end dropped")
      << nOwner << QByteArray("pa ss\n") << true << QByteArray("pa ss") << "";
  QTest::newRow("read-only for the owner")
      << int(QFile::ReadOwner) << QByteArray("pass\r\n") << true << QByteArray("pass") << "";
  QTest::newRow("group may read") << (nOwner | int(QFile::ReadGroup)) << QByteArray("pass") << false
                                  << QByteArray() << "mode 0640";
  QTest::newRow("others may read") << (nOwner | int(QFile::ReadOther)) << QByteArray("pass") << false
                                   << QByteArray() << "chmod 600";
}

void tst_MqttSettings::passwordFile()
{
  QFETCH(int, permissions);
  QFETCH(QByteArray, content);
  QFETCH(bool, ok);
  QFETCH(QString, said);
  const QString strPath =
      WriteFile(m_dir, QStringLiteral("pw-%1").arg(permissions), content, QFile::Permissions(permissions));
  QVERIFY(!strPath.isEmpty());
  CMqttPublisher publisher(nullptr);
  QString strError;
  QCOMPARE(publisher.SetSetting(QStringLiteral("password-file"), strPath, strError), ok);
  if (ok) {
    QCOMPARE(publisher.GetSetting(QStringLiteral("password-file")), strPath);
    QByteArray read;
    QVERIFY(CMqttConfig::ReadPasswordFile(strPath, read, strError));
    QTEST(read, "password");
  } else {
    QVERIFY2(strError.contains(said) && strError.contains(strPath), qPrintable(strError));
    QVERIFY(publisher.GetSetting(QStringLiteral("password-file")).isEmpty());
  }
}

void tst_MqttSettings::refusedSettingsChangeNothing_data()
{
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("said");

  QTest::newRow("broker of another scheme") << "broker"
                                            << "http://broker"
                                            << "mqtt://host:port";
  QTest::newRow("wildcard in the topic") << "topic"
                                         << "plant/#"
                                         << "Not a topic root";
  QTest::newRow("topic ending in a slash") << "topic"
                                           << "plant/"
                                           << "Not a topic root";
  QTest::newRow("qos 3") << "qos"
                         << "3"
                         << "0, 1 or 2";
  QTest::newRow("qos as a word") << "qos"
                                 << "one"
                                 << "0, 1 or 2";
  QTest::newRow("keep-alive too short") << "keepalive"
                                        << "2"
                                        << "5 to 3600";
  QTest::newRow("missing password file") << "password-file"
                                         << "/nonexistent/pw"
                                         << "Cannot read";
  QTest::newRow("directory as password file") << "password-file"
                                              << "/"
                                              << "not a regular file";
  QTest::newRow("unknown setting") << "password"
                                   << "x"
                                   << "the settings are: broker, topic";
}

void tst_MqttSettings::refusedSettingsChangeNothing()
{
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(QString, said);
  CMqttPublisher publisher(nullptr);
  QString strError;
  QVERIFY(publisher.SetSetting(QStringLiteral("broker"), QStringLiteral("mqtt://127.0.0.1:1883"), strError));
  const QStringList keys = publisher.GetSettingKeys();
  QStringList before;
  for (const QString& strKey : keys)
    before << publisher.GetSetting(strKey);
  QVERIFY(!publisher.SetSetting(key, value, strError));
  QVERIFY2(strError.contains(said), qPrintable(strError));
  QStringList after;
  for (const QString& strKey : keys)
    after << publisher.GetSetting(strKey);
  QCOMPARE(after, before);
}

void tst_MqttSettings::storedWithoutPassword()
{
  const QByteArray password = "hunter2-of-the-plant";
  const QString strPasswordFile =
      WriteFile(m_dir, QStringLiteral("stored-pw"), password + '\n', QFile::ReadOwner | QFile::WriteOwner);
  CMqttPublisher stored(nullptr);
  stored.m_strName = QStringLiteral("Plant net");
  const QList<std::pair<QString, QString>> settings = {
      {"broker", "mqtts://broker.plant:8884"},
      {"topic", "site/line 2"},
      {"client-id", "line2"},
      {"qos", "2"},
      {"username", "wevo"},
      {"password-file", strPasswordFile},
      {"keepalive", "30"},
  };
  QString strError;
  for (const auto& [strKey, strValue] : settings)
    QVERIFY2(stored.SetSetting(strKey, strValue, strError), qPrintable(strError));
  QBuffer buffer;
  QVERIFY(buffer.open(QIODevice::ReadWrite));
  {
    CArchive ar(&buffer, ARCHIVE_STORE);
    stored.Serialize(ar);
  }
  QVERIFY(!buffer.data().contains(password));
  QVERIFY(!buffer.data().contains(password.toUpper()));

  buffer.seek(0);
  CMqttPublisher loaded(nullptr);
  {
    CArchive ar(&buffer, ARCHIVE_LOAD);
    loaded.Serialize(ar);
  }
  QCOMPARE(loaded.m_strName, stored.m_strName);
  for (const QString& strKey : stored.GetSettingKeys())
    QCOMPARE(loaded.GetSetting(strKey), stored.GetSetting(strKey));

  // A record of a later version is refused, not read as if it were this one.
  QByteArray newer = buffer.data();
  const qsizetype nVersion = newer.indexOf(QByteArray::fromHex("01000000"), 1);
  QVERIFY(nVersion > 0);
  newer[nVersion] = 2;
  QBuffer newerBuffer(&newer);
  QVERIFY(newerBuffer.open(QIODevice::ReadOnly));
  CArchive ar(&newerBuffer, ARCHIVE_LOAD);
  CMqttPublisher refused(nullptr);
  try {
    refused.Serialize(ar);
    QFAIL("a later version was read");
  } catch (const CArchiveException& e) {
    QCOMPARE(e.m_cause, int(CArchiveException::badSchema));
  }
}

void tst_MqttSettings::recordMessage()
{
  const CWeightValue gross = Weight(12.5, QStringLiteral("  12.50"), WEIGHT_UNIT_KG);
  const CWeightValue tare = Weight(0, QString(), WEIGHT_UNIT_NONE, false);
  const CWeightValue net = Weight(-1.5, QStringLiteral("   1.50"), WEIGHT_UNIT_LB);
  const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
  const QByteArray payload =
      CMqttPayload::Record(QStringLiteral("id-1"), time, 7, QStringLiteral("Hopper \"A\""), gross, tare, net);
  QJsonParseError error;
  const QJsonObject record = QJsonDocument::fromJson(payload, &error).object();
  QCOMPARE(error.error, QJsonParseError::NoError);
  QCOMPARE(record.value("version").toInt(), MQTT_PAYLOAD_VERSION);
  QCOMPARE(record.value("id").toString(), QStringLiteral("id-1"));
  QCOMPARE(record.value("time").toString(), QStringLiteral("2026-03-04T05:06:07.089Z"));
  QCOMPARE(record.value("address").toInt(), 7);
  QCOMPARE(record.value("name").toString(), QStringLiteral("Hopper \"A\""));
  const QJsonObject grossObject = record.value("gross").toObject();
  QCOMPARE(grossObject.value("text").toString(), QStringLiteral("12.50 kg"));
  QCOMPARE(grossObject.value("value").toDouble(), 12.5);
  QCOMPARE(grossObject.value("unit").toString(), QStringLiteral("kg"));
  QCOMPARE(grossObject.value("kg").toDouble(), 12.5);
  QCOMPARE(record.value("tare").toObject(), QJsonObject({{"valid", false}}));
  const QJsonObject netObject = record.value("net").toObject();
  QCOMPARE(netObject.value("text").toString(), QStringLiteral("-1.50 lb"));
  QCOMPARE(netObject.value("kg").toDouble(), -1.5 * WEIGHT_KG_PER_LB);

  // A spooled record keeps the topic it was made for.
  QByteArray topic;
  QByteArray body;
  QVERIFY(CMqttPayload::SplitBlock(CMqttPayload::Block(CMqttPayload::RecordTopic("plant/a", 7), payload),
                                   topic, body));
  QCOMPARE(topic, QByteArray("plant/a/07/record"));
  QCOMPARE(body, payload);
}

QTEST_GUILESS_MAIN(tst_MqttSettings)
#include "tst_mqttsettings.moc"
