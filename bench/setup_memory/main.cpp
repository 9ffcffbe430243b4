/*
 * Measures the peak memory wevo-cli takes for a set-up holding one 50 MB text, against the same
 * command on a one-character text. Both load and dump run once small and once large, and Report
 * sets the two peaks against the size of the text. The small load has to come first: the small.rv3
 * it leaves behind is what the large document is built from.
 */
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qsizetype BENCH_TEXT_BYTES = 50 * 1024 * 1024;

bool WriteFile(const QString& strPath, const QByteArray& bytes)
{
  QFile file(strPath);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Peak resident size of one run of wevo-cli with args, in bytes: each run in a child of its own,
// so that the figure is that run's alone.
long PeakOfRun(const QStringList& args)
{
  const pid_t nPid = ::fork();
  if (nPid == 0) {
    // What the command prints is not the point here.
    const int nNull = ::open("/dev/null", O_WRONLY);
    ::dup2(nNull, STDOUT_FILENO);
    ::dup2(nNull, STDERR_FILENO);
    // storage owns the argument bytes and argv only points into them, so storage is filled before
    // the first pointer is taken and must last until execv.
    QByteArrayList storage;
    std::vector<char*> argv;
    storage << QByteArrayLiteral(WEVO_BIN_DIR "/wevo-cli");
    for (const QString& strArg : args)
      storage << strArg.toLocal8Bit();
    for (QByteArray& arg : storage)
      argv.push_back(arg.data());
    // execv finds the end of the arguments by this null entry and returns only when it failed;
    // _exit then ends the child without running the exit handlers it inherited.
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int nStatus = 0;
  rusage usage = {};
  if (nPid < 0 || ::wait4(nPid, &nStatus, 0, &usage) != nPid)
    return -1;
  // Linux counts ru_maxrss in units of 1024 bytes.
  return usage.ru_maxrss * 1024;
}

void Report(const char* pszWhat, long nSmall, long nLarge)
{
  // Peaks of 30 MB and 130 MB give 100 MB extra, printed as 2.00 x above the short text and 2.60 x
  // in all.
  const double dExtra = static_cast<double>(nLarge - nSmall);
  std::printf("%-34s %7.1f MB (short text %5.1f MB): %.2f x the text above the short one, %.2f x in all\n",
              pszWhat, nLarge / 1048576.0, nSmall / 1048576.0, dExtra / BENCH_TEXT_BYTES,
              static_cast<double>(nLarge) / BENCH_TEXT_BYTES);
}

} // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const auto json = [](qsizetype nName) {
    return "{\"scales\": [{\"address\": 7, \"name\": \"" + QByteArray(nName, 'n') + "\"}]}";
  };
  const QString strSmallJson = dir.filePath(QStringLiteral("small.json"));
  const QString strLargeJson = dir.filePath(QStringLiteral("large.json"));
  const QString strSmall = dir.filePath(QStringLiteral("small.rv3"));
  if (!WriteFile(strSmallJson, json(1)) || !WriteFile(strLargeJson, json(BENCH_TEXT_BYTES)))
    return 1;
  const long nLoadSmall = PeakOfRun({QStringLiteral("load"), strSmallJson, strSmall});
  const long nLoadLarge =
      PeakOfRun({QStringLiteral("load"), strLargeJson, dir.filePath(QStringLiteral("x.rv3"))});
  Report("load, 50 MB name in the JSON text", nLoadSmall, nLoadLarge);

  // The same name in the document file: scale 1's name stands after the signature and the line.
  QFile small(strSmall);
  if (!small.open(QIODevice::ReadOnly))
    return 1;
  const QByteArray bytes = small.readAll();
  QByteArray length(4, '\0');
  qToLittleEndian(static_cast<quint32>(BENCH_TEXT_BYTES), length.data());
  const QString strLarge = dir.filePath(QStringLiteral("large.rv3"));
  // The byte at index 37 makes way for three 0xff bytes, the four-byte length and the text; what
  // stood from index 38 on follows unchanged.
  if (!WriteFile(strLarge, bytes.left(37) + "\xff\xff\xff" + length + QByteArray(BENCH_TEXT_BYTES, 'n') +
                               bytes.mid(38)))
    return 1;
  Report("dump, 50 MB name in the .rv3", PeakOfRun({QStringLiteral("dump"), strSmall}),
         PeakOfRun({QStringLiteral("dump"), strLarge}));
  return 0;
}
