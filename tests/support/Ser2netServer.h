#pragma once

// A private ser2net for the tests: Debian's serial device server in front of a pty, with its own
// configuration and pid file in a temporary directory, a raw and a Telnet (RFC 2217) port on
// 127.0.0.1 chosen free at run time, and nothing left running: the server is stopped by Stop, by
// the destructor, and by the kernel should the test process die first. Header-only, tests alone.

#include "tests/support/LoopbackPort.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <csignal>
#include <sys/prctl.h>
#include <thread>

class CSer2netServer
{
public:
  CSer2netServer() = default;
  CSer2netServer(const CSer2netServer&) = delete;
  CSer2netServer& operator=(const CSer2netServer&) = delete;
  ~CSer2netServer() { Stop(); }

  static QString Program()
  {
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"), {"/usr/sbin", "/usr/bin"});
  }

  // Starts the server for the device on two free ports; false (with the reason in Log) when the
  // program is missing or does not come up.
  bool Start(const QString& strDevice)
  {
    m_strDevice = strDevice;
    // A port found free may be taken by another test before ser2net binds it; new ones are tried.
    for (int nTry = 0; nTry < 5; ++nTry) {
      m_nRawPort = FreeLoopbackPort();
      m_nRfcPort = FreeLoopbackPort();
      if (m_nRawPort != 0 && m_nRfcPort != 0 && m_nRawPort != m_nRfcPort && Restart())
        return true;
    }
    return false;
  }

  // Starts the server again on the same ports, stopping it first when it runs.
  bool Restart()
  {
    Stop();
    if (Program().isEmpty()) {
      m_strLog = QStringLiteral("ser2net is missing (scripts/install-deps installs it)");
      return false;
    }
    if (!m_dir.isValid())
      return false;
    const QString strConfig = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile config(strConfig);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return false;
    QTextStream(&config) << ConfigText();
    config.close();
    m_pProcess = std::make_unique<QProcess>();
    m_pProcess->setProcessChannelMode(QProcess::MergedChannels);
    // The server must not outlive a test that crashes or is killed by its time limit.
    m_pProcess->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -n: stays in the foreground as our child; -u: no UUCP lock file outside the directory.
    m_pProcess->start(Program(), {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), strConfig,
                                  QStringLiteral("-P"), m_dir.filePath(QStringLiteral("ser2net.pid"))});
    if (!m_pProcess->waitForStarted(10000)) {
      m_strLog = m_pProcess->errorString();
      return false;
    }
    // Listening is seen in the kernel's socket table, so that no probing connection opens the
    // device behind the server's back.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(IsLoopbackListening(m_nRawPort) && IsLoopbackListening(m_nRfcPort))) {
      if (m_pProcess->state() != QProcess::Running || std::chrono::steady_clock::now() > tEnd) {
        m_pProcess->waitForFinished(100);
        m_strLog = QString::fromLocal8Bit(m_pProcess->readAll());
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
  QString RawUrl() const { return QStringLiteral("socket://127.0.0.1:%1").arg(m_nRawPort); }
  QString RfcUrl() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_nRfcPort); }
  QString Log() const { return m_strLog; }

private:
  QString ConfigText() const
  {
    // "local": a pty has no modem lines to watch. Only the loopback address is ever bound.
    const QString strConnector =
        QStringLiteral("    connector: serialdev,%1,9600n81,local\n").arg(m_strDevice);
    return QStringLiteral("%YAML 1.1\n---\n") + QStringLiteral("connection: &raw\n") +
           QStringLiteral("    accepter: tcp,127.0.0.1,%1\n").arg(m_nRawPort) + strConnector +
           QStringLiteral("connection: &rfc2217\n") +
           QStringLiteral("    accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n").arg(m_nRfcPort) + strConnector;
  }

  QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/wevo-ser2net.XXXXXX")};
  QString m_strDevice;
  quint16 m_nRawPort = 0;
  quint16 m_nRfcPort = 0;
  std::unique_ptr<QProcess> m_pProcess;
  QString m_strLog;
};
