#pragma once

// One program that opens a serial port, for tests of how programs keep off each other's ports:
// wevo's own port in the test's process or in wevo-cli, minicom, a Qt SerialPort program, or a
// QSerialPort in the test's process. Header-only, used by tests alone.

#include "core/line/PortLockFile.h"
#include "core/line/SerialPort.h"
#include "tests/core/line/MinicomTerminal.h"
#include "tests/support/CliProcess.h"

#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QStandardPaths>
#include <QString>
#include <QTest>
#include <memory>
#include <unistd.h>

enum class EPortProgram { SerialPortHere, WevoCli, Minicom, QtProgram, QSerialPortHere };

class CPortUser
{
public:
  // Every wait is this long at most: tests run in parallel on a busy machine.
  static constexpr int WAIT_MS = 30000;

  CPortUser(EPortProgram eProgram, const QString& strDevice, const QString& strWorkDir)
      : m_eProgram(eProgram), m_strDevice(strDevice), m_strWorkDir(strWorkDir)
  {
  }
  CPortUser(const CPortUser&) = delete;
  CPortUser& operator=(const CPortUser&) = delete;

  static QString MinicomPath() { return QStandardPaths::findExecutable(QStringLiteral("minicom")); }

  // Opens the port and keeps it open: true once the program has it, false when it was refused or
  // failed; Said() then tells what the program said.
  bool Open()
  {
    switch (m_eProgram) {
    case EPortProgram::SerialPortHere: {
      CPortSettings settings;
      settings.m_strDevice = m_strDevice;
      settings.m_nBaudRate = 9600;
      settings.m_nDataBits = 8;
      m_bOpen = m_port.Open(settings);
      m_said = m_port.GetErrorText().toLocal8Bit();
      return m_bOpen;
    }
    case EPortProgram::QSerialPortHere:
      m_qport.setPortName(m_strDevice);
      m_bOpen = m_qport.open(QIODevice::ReadWrite);
      m_said = m_qport.errorString().toLocal8Bit();
      return m_bOpen;
    case EPortProgram::WevoCli:
      return OpenInCli();
    case EPortProgram::Minicom:
      return OpenInMinicom();
    case EPortProgram::QtProgram:
      return OpenInQtProgram();
    }
    return false;
  }

  QByteArray Said() const { return m_said; }

  // The process that has the port open.
  qint64 Pid() const
  {
    if (m_eProgram == EPortProgram::Minicom)
      return m_minicom.Pid();
    if (m_eProgram == EPortProgram::WevoCli || m_eProgram == EPortProgram::QtProgram)
      return m_process.processId();
    return ::getpid();
  }

  // Gives the port back as the program does when a user closes it; true when it has ended.
  bool Close()
  {
    const bool bWasOpen = m_bOpen;
    m_bOpen = false;
    switch (m_eProgram) {
    case EPortProgram::SerialPortHere:
      m_port.Close();
      return true;
    case EPortProgram::QSerialPortHere:
      m_qport.close();
      return true;
    case EPortProgram::Minicom:
      return !bWasOpen ? m_minicom.WaitForExit(WAIT_MS) : m_minicom.Quit(WAIT_MS);
    case EPortProgram::WevoCli:
      if (m_process.state() != QProcess::NotRunning)
        m_process.terminate();
      return m_process.waitForFinished(WAIT_MS) || m_process.state() == QProcess::NotRunning;
    case EPortProgram::QtProgram:
      if (m_process.state() != QProcess::NotRunning)
        m_process.closeWriteChannel();
      return m_process.waitForFinished(WAIT_MS) || m_process.state() == QProcess::NotRunning;
    }
    return false;
  }

  // Ends the program at once, as a crash does: its lock file stays behind. Only for programs of
  // their own.
  void Crash()
  {
    m_bOpen = false;
    if (m_eProgram == EPortProgram::Minicom) {
      m_minicom.Kill();
      return;
    }
    m_process.kill();
    m_process.waitForFinished(WAIT_MS);
  }

private:
  bool OpenInCli()
  {
    const QString strSetup = m_strWorkDir + QStringLiteral("/line.rv3");
    const CCliResult made = RunCli({QStringLiteral("new"), strSetup, QStringLiteral("--port"), m_strDevice,
                                    QStringLiteral("--online"), QStringLiteral("--force")});
    if (made.nExit != 0) {
      m_said = made.err;
      return false;
    }
    m_process.start(CliProgramPath(), {QStringLiteral("run"), strSetup, QStringLiteral("--for"),
                                       QStringLiteral("600"), QStringLiteral("-q")});
    if (!m_process.waitForStarted(WAIT_MS))
      return false;
    // The run shows no sign of an open line but its lock; a refused line ends it.
    const QString strLock = CPortLockFile().LockPath(m_strDevice);
    m_bOpen = QTest::qWaitFor(
                  [&] {
                    return m_process.state() == QProcess::NotRunning ||
                           CPortLockFile::ReadHolder(ReadFile(strLock)) == m_process.processId();
                  },
                  WAIT_MS) &&
              m_process.state() == QProcess::Running;
    if (!m_bOpen)
      m_said = m_process.readAllStandardError();
    return m_bOpen;
  }

  bool OpenInMinicom()
  {
    const QByteArray opened("Welcome to minicom");
    if (!m_minicom.Start(MinicomPath(), m_strDevice, m_strWorkDir))
      return false;
    m_bOpen = m_minicom.WaitForText({opened, QByteArray("is locked."), QByteArray("cannot open")}, WAIT_MS) ==
              opened;
    m_said = m_minicom.Screen();
    return m_bOpen;
  }

  bool OpenInQtProgram()
  {
    m_process.start(QStringLiteral(WEVO_QSERIALPORT_PEER), {m_strDevice});
    if (!m_process.waitForStarted(WAIT_MS))
      return false;
    if (!QTest::qWaitFor([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                         WAIT_MS)) {
      m_said = "no answer from the Qt SerialPort program";
      return false;
    }
    m_said = m_process.readAll();
    m_bOpen = m_said.startsWith("opened");
    if (!m_bOpen && m_process.waitForFinished(WAIT_MS))
      m_said += m_process.readAll() + m_process.readAllStandardError();
    return m_bOpen;
  }

  static QByteArray ReadFile(const QString& strPath)
  {
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  EPortProgram m_eProgram;
  QString m_strDevice;
  QString m_strWorkDir;
  bool m_bOpen = false;
  QByteArray m_said;
  CSerialPort m_port;
  QSerialPort m_qport;
  QProcess m_process;
  CMinicomTerminal m_minicom;
};
