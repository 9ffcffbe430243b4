#pragma once

// A private mosquitto broker for the tests: Debian's broker on 127.0.0.1, on ports chosen free at
// run time, with a password file and an ACL in a temporary directory: the user "wevo" may write
// only below MQTT_TEST_ROOT, "reader" may read everything. With TLS it also listens with a
// certificate of a test CA it makes itself with openssl. Nothing is left running: Stop, the
// destructor and, should the test process die first, the kernel end it. Header-only, tests alone.

#include "tests/support/LoopbackPort.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <csignal>
#include <memory>
#include <pwd.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

inline const QString MQTT_TEST_ROOT = QStringLiteral("wevo/test");
inline const QString MQTT_TEST_USER = QStringLiteral("wevo");
inline const QString MQTT_TEST_PASSWORD = QStringLiteral("s3cret-line");
inline const QString MQTT_TEST_READER = QStringLiteral("reader");
inline const QString MQTT_TEST_READER_PASSWORD = QStringLiteral("reader-pw");

class CMosquittoBroker
{
public:
  CMosquittoBroker() = default;
  CMosquittoBroker(const CMosquittoBroker&) = delete;
  CMosquittoBroker& operator=(const CMosquittoBroker&) = delete;
  ~CMosquittoBroker() { Stop(); }

  static QString Program()
  {
    return QStandardPaths::findExecutable(QStringLiteral("mosquitto"), {"/usr/sbin", "/usr/bin"});
  }

  // Makes the files and starts the broker on free ports (a TLS listener too when bTls); false with
  // the reason in Log when a program is missing or the broker does not come up.
  bool Start(bool bTls = false)
  {
    m_bTls = bTls;
    if (!m_dir.isValid() || !WritePasswords() || !WriteFile(QStringLiteral("acl"), AclText()) ||
        (bTls && !MakeCertificates()))
      return false;
    // A port found free may be taken by another test before the broker binds it; new ones are tried.
    for (int nTry = 0; nTry < 5; ++nTry) {
      m_nPort = FreeLoopbackPort();
      m_nTlsPort = bTls ? FreeLoopbackPort() : 0;
      if (m_nPort != 0 && m_nPort != m_nTlsPort && Restart())
        return true;
    }
    return false;
  }

  // Starts the broker again on the same ports, stopping it first when it runs.
  bool Restart()
  {
    Stop();
    if (Program().isEmpty()) {
      m_strLog = QStringLiteral("mosquitto is missing (scripts/install-deps test installs it)");
      return false;
    }
    if (!WriteFile(QStringLiteral("mosquitto.conf"), ConfigText()))
      return false;
    m_pProcess = std::make_unique<QProcess>();
    m_pProcess->setProcessChannelMode(QProcess::MergedChannels);
    // The broker must not outlive a test that crashes or is killed by its time limit.
    m_pProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_pProcess->start(Program(), {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("mosquitto.conf"))});
    if (!m_pProcess->waitForStarted(10000)) {
      m_strLog = m_pProcess->errorString();
      return false;
    }
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(IsLoopbackListening(m_nPort) && (m_nTlsPort == 0 || IsLoopbackListening(m_nTlsPort)))) {
      if (m_pProcess->state() != QProcess::Running || std::chrono::steady_clock::now() > tEnd) {
        m_pProcess->waitForFinished(100);
        m_strLog += QString::fromLocal8Bit(m_pProcess->readAll());
        Stop();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  void Stop()
  {
    if (!m_pProcess)
      return;
    if (m_pProcess->state() != QProcess::NotRunning) {
      m_pProcess->terminate();
      if (!m_pProcess->waitForFinished(10000)) {
        m_pProcess->kill();
        m_pProcess->waitForFinished();
      }
    }
    m_strLog += QString::fromLocal8Bit(m_pProcess->readAll());
    m_pProcess.reset();
  }

  bool IsRunning() const { return m_pProcess && m_pProcess->state() == QProcess::Running; }
  quint16 Port() const { return m_nPort; }
  QString Url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(m_nPort); }
  QString TlsUrl() const { return QStringLiteral("mqtts://127.0.0.1:%1").arg(m_nTlsPort); }
  QString CaFile() const { return m_dir.filePath(QStringLiteral("ca.crt")); }
  QString Log() const { return m_strLog + LogLines().join(QLatin1Char('\n')); }
  // The lines the broker logged so far; every CONNECT it got is one "New client connected" or
  // "Client ... disconnected, not authorised." line.
  QStringList LogLines() const
  {
    QFile log(m_dir.filePath(QStringLiteral("broker.log")));
    if (!log.open(QIODevice::ReadOnly))
      return {};
    return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // A file holding strText, readable by its owner only unless nMode says otherwise.
  QString WriteSecret(const QString& strName, const QString& strText,
                      QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
  {
    const QString strPath = m_dir.filePath(strName);
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return QString();
    file.write(strText.toUtf8() + '\n');
    file.close();
    file.setPermissions(mode);
    return strPath;
  }

private:
  bool WriteFile(const QString& strName, const QString& strText)
  {
    QFile file(m_dir.filePath(strName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return false;
    QTextStream(&file) << strText;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }

  bool Run(const QString& strProgram, const QStringList& args)
  {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(strProgram, args);
    const bool bOk = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                     process.exitCode() == 0;
    if (!bOk)
      m_strLog += strProgram + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
    return bOk;
  }

  bool WritePasswords()
  {
    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("mosquitto_passwd"));
    if (strTool.isEmpty()) {
      m_strLog = QStringLiteral("mosquitto_passwd is missing (scripts/install-deps test installs mosquitto)");
      return false;
    }
    const QString strFile = m_dir.filePath(QStringLiteral("passwd"));
    return Run(strTool,
               {QStringLiteral("-c"), QStringLiteral("-b"), strFile, MQTT_TEST_USER, MQTT_TEST_PASSWORD}) &&
           Run(strTool, {QStringLiteral("-b"), strFile, MQTT_TEST_READER, MQTT_TEST_READER_PASSWORD}) &&
           QFile::setPermissions(strFile, QFile::ReadOwner | QFile::WriteOwner);
  }

  // A CA and a server certificate for 127.0.0.1 signed by it.
  bool MakeCertificates()
  {
    const QString strOpenssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (strOpenssl.isEmpty()) {
      m_strLog = QStringLiteral("openssl is missing (scripts/install-deps test installs it)");
      return false;
    }
    const auto path = [this](const char* pName) { return m_dir.filePath(QString::fromLatin1(pName)); };
    return WriteFile(QStringLiteral("server.ext"), QStringLiteral("subjectAltName=IP:127.0.0.1\n")) &&
           Run(strOpenssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                            "-nodes", "-keyout", path("ca.key"), "-out", path("ca.crt"), "-days", "2",
                            "-subj", "/CN=Wevo test CA"}) &&
           Run(strOpenssl,
               {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                path("server.key"), "-out", path("server.csr"), "-subj", "/CN=127.0.0.1"}) &&
           Run(strOpenssl,
               {"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.crt"), "-CAkey", path("ca.key"),
                "-CAcreateserial", "-out", path("server.crt"), "-days", "2", "-extfile", path("server.ext")});
  }

  static QString AclText()
  {
    return QStringLiteral("user %1\ntopic write %2/#\n\nuser %3\ntopic read #\n")
        .arg(MQTT_TEST_USER, MQTT_TEST_ROOT, MQTT_TEST_READER);
  }

  QString ConfigText() const
  {
    // Run as root, the broker would switch to a user that cannot read the temporary directory.
    const passwd* pUser = ::getpwuid(::geteuid());
    // Persistence keeps retained messages and a subscriber's session through a restart.
    QString strText = QStringLiteral("per_listener_settings false\nallow_anonymous false\n"
                                     "log_type all\nlog_timestamp false\npersistence true\n");
    strText += QStringLiteral("log_dest file %1\n").arg(m_dir.filePath(QStringLiteral("broker.log")));
    strText += QStringLiteral("persistence_location %1/\n").arg(m_dir.path());
    strText += QStringLiteral("user %1\n").arg(QString::fromLocal8Bit(pUser ? pUser->pw_name : "root"));
    strText += QStringLiteral("password_file %1\nacl_file %2\n")
                   .arg(m_dir.filePath(QStringLiteral("passwd")), m_dir.filePath(QStringLiteral("acl")));
    strText += QStringLiteral("listener %1 127.0.0.1\n").arg(m_nPort);
    if (m_nTlsPort != 0)
      strText += QStringLiteral("listener %1 127.0.0.1\ncafile %2\ncertfile %3\nkeyfile %4\n")
                     .arg(QString::number(m_nTlsPort), CaFile(), m_dir.filePath(QStringLiteral("server.crt")),
                          m_dir.filePath(QStringLiteral("server.key")));
    return strText;
  }

  QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/wevo-mosquitto.XXXXXX")};
  bool m_bTls = false;
  quint16 m_nPort = 0;
  quint16 m_nTlsPort = 0;
  std::unique_ptr<QProcess> m_pProcess;
  QString m_strLog;
};
