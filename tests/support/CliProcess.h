#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>

// What one run of wevo-cli left behind.
struct CCliResult
{
  int nExit = -1;
  bool bFinished = false;
  QByteArray out;
  QByteArray err;
};

inline QString CliProgramPath()
{
  return QStringLiteral(WEVO_BIN_DIR "/wevo-cli");
}

// Runs wevo-cli with args to its end; a run that does not end within nTimeoutMs is killed and
// reported as not finished. The limit is generous: tests run in parallel and under sanitizers.
// prepare, when given, sets up the process (environment, limits) before it starts.
inline CCliResult RunCli(const QStringList& args, int nTimeoutMs = 120000,
                         const std::function<void(QProcess&)>& prepare = {})
{
  QProcess process;
  if (prepare)
    prepare(process);
  process.start(CliProgramPath(), args);
  CCliResult result;
  if (!process.waitForStarted(nTimeoutMs))
    return result;
  result.bFinished = process.waitForFinished(nTimeoutMs);
  if (!result.bFinished) {
    process.kill();
    process.waitForFinished();
  }
  result.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}
