#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <pwd.h>
#include <unistd.h>

// A private PostgreSQL server for one test: initdb and pg_ctl in a temporary folder, listening on
// a free loopback port only, with one user whose password the test knows. As root the server runs
// as "nobody", since PostgreSQL refuses to run as root. Stopped when the fixture goes.
class CPostgresServer
{
public:
  static constexpr const char* PG_USER = "wevo";
  static constexpr const char* PG_PASSWORD = "test-password-7";

  CPostgresServer() = default;
  CPostgresServer(const CPostgresServer&) = delete;
  CPostgresServer& operator=(const CPostgresServer&) = delete;
  ~CPostgresServer() { Stop(); }

  // Makes the cluster and starts it; false with the reason in GetError() (for the test's skip).
  bool Start()
  {
    m_strBin = FindBin();
    if (m_strBin.isEmpty())
      return Fail(
          QStringLiteral("PostgreSQL's initdb and pg_ctl are not installed (scripts/install-deps test)"));
    if (!m_dir.isValid())
      return Fail(QStringLiteral("no temporary folder"));
    m_strData = m_dir.filePath(QStringLiteral("data"));
    const QString strPwFile = m_dir.filePath(QStringLiteral("pw"));
    QFile pw(strPwFile);
    if (!pw.open(QIODevice::WriteOnly) || pw.write(PG_PASSWORD) < 0)
      return Fail(QStringLiteral("cannot write the password file"));
    pw.close();
    if (geteuid() == 0) {
      const passwd* pNobody = getpwnam("nobody");
      if (!pNobody)
        return Fail(QStringLiteral("running as root without a user nobody to run the server"));
      m_strRunAs = QStringLiteral("nobody");
      for (const QString& strPath : {m_dir.path(), strPwFile})
        if (chown(QFile::encodeName(strPath).constData(), pNobody->pw_uid, pNobody->pw_gid) != 0)
          return Fail(QStringLiteral("cannot hand the folder to nobody"));
    }
    if (!Run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), m_strData, QStringLiteral("-U"), QString::fromLatin1(PG_USER),
              QStringLiteral("--pwfile=") + strPwFile, QStringLiteral("--auth=scram-sha-256"),
              QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8")}))
      return false;
    m_nPort = FreePort();
    return StartServer();
  }

  // Starts a server that was stopped with StopServer.
  bool StartServer()
  {
    const QString strOptions =
        QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 "
                       "-c fsync=off")
            .arg(m_nPort)
            .arg(m_dir.path());
    return Run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_strData, QStringLiteral("-w"),
                                          QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                                          QStringLiteral("-o"), strOptions, QStringLiteral("start")});
  }

  // Stops the server, the cluster stays.
  bool StopServer()
  {
    return Run(QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), m_strData, QStringLiteral("-w"), QStringLiteral("-m"),
                QStringLiteral("fast"), QStringLiteral("stop")});
  }

  void Stop()
  {
    if (!m_strData.isEmpty() && QFile::exists(m_strData + QStringLiteral("/postmaster.pid")))
      StopServer();
  }

  int GetPort() const { return m_nPort; }
  // The URL of the server's database postgres for the test user, without a password.
  QString GetUrl() const
  {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/postgres")
        .arg(QString::fromLatin1(PG_USER))
        .arg(m_nPort);
  }
  // Writes a password file for this server (mode 0600, as libpq wants it) with strPassword.
  bool WritePassFile(const QString& strPath, const QString& strPassword) const
  {
    QFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
      return false;
    file.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                   .arg(m_nPort)
                   .arg(QString::fromLatin1(PG_USER), strPassword)
                   .toUtf8());
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  QString GetError() const { return m_strError; }

private:
  static QString FindBin()
  {
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& strVersion : versions) {
      const QString strBin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(strVersion);
      if (QFile::exists(strBin + QStringLiteral("/initdb")) &&
          QFile::exists(strBin + QStringLiteral("/pg_ctl")))
        return strBin;
    }
    return QString();
  }

  static int FreePort()
  {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
  }

  bool Run(const QString& strTool, const QStringList& args)
  {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString strProgram = m_strBin + u'/' + strTool;
    if (m_strRunAs.isEmpty())
      process.start(strProgram, args);
    else
      process.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), m_strRunAs, QStringLiteral("--"), strProgram} + args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
      return Fail(strTool + QStringLiteral(" failed: ") +
                  QString::fromLocal8Bit(process.readAll()).trimmed());
    return true;
  }

  bool Fail(const QString& strError)
  {
    m_strError = strError;
    return false;
  }

  QTemporaryDir m_dir;
  QString m_strBin;
  QString m_strData;
  QString m_strRunAs;
  QString m_strError;
  int m_nPort = 0;
};
