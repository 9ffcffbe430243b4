/*
 * Checks the publisher's settings and turns them into a CMqttConnection the client can start with.
 * Resolve takes the broker URL apart with ParseBroker, fills an empty topic root or client id from
 * names passed through TopicLevel, and reads the password file. The first step that fails ends it
 * with false and a reason, and connection may then be partly filled.
 */
#include "leaders/mqtt/MqttConfig.h"

#include "leaders/mqtt/MqttStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CMqttConfig::ParseBroker(const QString& strUrl, QString& strHost, int& nPort, bool& bTls)
{
  const QUrl url(strUrl, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
      url.hasFragment() || !(url.path().isEmpty() || url.path() == QLatin1String("/")))
    return false;
  if (url.scheme() == QLatin1String("mqtt"))
    bTls = false;
  else if (url.scheme() == QLatin1String("mqtts"))
    bTls = true;
  else
    return false;
  strHost = url.host();
  nPort = url.port(bTls ? MQTT_TLS_PORT : MQTT_PORT);
  // A URL without a port gets 1883 or 8883 by its scheme. An explicit port 0 is refused here, when
  // strHost and bTls are already written.
  return nPort > 0;
}

bool CMqttConfig::IsTopicRoot(const QString& strTopic)
{
  if (strTopic.isEmpty() || strTopic.endsWith(QLatin1Char('/')))
    return false;
  for (QChar c : strTopic) {
    if (c == QLatin1Char('+') || c == QLatin1Char('#') || c.unicode() < 0x20 || c.unicode() == 0x7f)
      return false;
  }
  return true;
}

bool CMqttConfig::ReadPasswordFile(const QString& strPath, QByteArray& password, QString& strError)
{
  const QByteArray path = QFile::encodeName(strPath);
  // Opened first and checked on the open file, so that the file checked is the file read.
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // O_NOFOLLOW makes a symbolic link fail here. O_NONBLOCK lets a FIFO open without waiting for a
  // writer, so that the check for a regular file can refuse it.
  if (fd < 0) {
    strError = MQTT_PASSWORD_UNREADABLE.arg(strPath, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct stat info = {};
  bool bOk = ::fstat(fd, &info) == 0;
  if (bOk && !S_ISREG(info.st_mode)) {
    strError = MQTT_PASSWORD_NOT_FILE.arg(strPath);
    bOk = false;
  } else if (bOk && info.st_uid != ::geteuid()) {
    strError = MQTT_PASSWORD_OWNER.arg(strPath);
    bOk = false;
  } else if (bOk && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    // Execute bits count too: 0600 and 0400 pass, 0640 and 0601 do not. The mask drops the file
    // type, so a mode of 0100640 is shown as 0640.
    strError = MQTT_PASSWORD_OPEN.arg(strPath).arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    bOk = false;
  }
  QByteArray content;
  if (bOk) {
    QFile file;
    // DontCloseHandle leaves the descriptor to the one close below, which also runs when a check
    // failed.
    bOk = file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    if (bOk)
      content = file.readAll();
    // readAll returns what it got even if reading broke off, so the error state is asked before
    // the content counts.
    if (!bOk || file.error() != QFileDevice::NoError) {
      strError = MQTT_PASSWORD_UNREADABLE.arg(strPath, file.errorString());
      bOk = false;
    }
  }
  ::close(fd);
  if (!bOk)
    return false;
  // "secret\r\n" becomes "secret", while "secret\n\n" keeps its first line feed. An empty file
  // gives an empty password and still true.
  if (content.endsWith('\n'))
    content.chop(1);
  if (content.endsWith('\r'))
    content.chop(1);
  password = content;
  return true;
}

QString CMqttConfig::TopicLevel(const QString& strName)
{
  QString strLevel = strName;
  for (QChar& c : strLevel) {
    if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') || c.unicode() < 0x20 ||
        c.unicode() == 0x7f)
      c = QLatin1Char('_');
  }
  return strLevel;
}

bool CMqttConfig::Resolve(const QString& strSetupName, CMqttConnection& connection, QString& strError) const
{
  QString strHost;
  if (!ParseBroker(m_strBroker, strHost, connection.m_nPort, connection.m_bTls)) {
    strError = MQTT_BAD_BROKER.arg(m_strBroker);
    return false;
  }
  connection.m_host = strHost.toUtf8();
  // A set-up named "a/b" on host "pc1" gives the root "wevo/a_b" and the client id "wevo-pc1-a_b";
  // a root or id that was set is taken unchanged.
  const QString strSetup = TopicLevel(strSetupName.isEmpty() ? QStringLiteral("wevo") : strSetupName);
  connection.m_topicRoot = (m_strTopic.isEmpty() ? QStringLiteral("wevo/") + strSetup : m_strTopic).toUtf8();
  connection.m_clientId =
      (m_strClientId.isEmpty()
           ? QStringLiteral("wevo-%1-%2").arg(TopicLevel(QSysInfo::machineHostName()), strSetup)
           : m_strClientId)
          .toUtf8();
  connection.m_nQos = m_nQos;
  connection.m_nKeepalive = m_nKeepalive;
  connection.m_username = m_strUsername.toUtf8();
  connection.m_bPassword = !m_strPasswordFile.isEmpty();
  connection.m_password.clear();
  if (connection.m_bPassword && !ReadPasswordFile(m_strPasswordFile, connection.m_password, strError))
    return false;
  connection.m_caFile = QFile::encodeName(m_strCaFile);
  if (!m_strCaFile.isEmpty() && !QFileInfo(m_strCaFile).isReadable()) {
    strError = MQTT_CA_UNREADABLE.arg(m_strCaFile);
    return false;
  }
  return true;
}
