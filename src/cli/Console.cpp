#include "cli/Console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void WriteFlushed(std::FILE* pStream, const QByteArray& bytes)
{
  static std::atomic<bool> s_bReaderGone = false;
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), pStream);
  // A reader that has gone away (`wevo-cli run ... | head`) stops the program the way Ctrl+C
  // does, so the line is still closed cleanly; SIGPIPE itself is ignored for that reason.
  if (std::fflush(pStream) != 0 && errno == EPIPE && pStream == stdout && !s_bReaderGone.exchange(true))
    std::raise(SIGTERM);
}

} // namespace

void CConsole::IgnoreBrokenPipe()
{
  std::signal(SIGPIPE, SIG_IGN);
}

void CConsole::OutLine(const QString& strText)
{
  WriteFlushed(stdout, strText.toUtf8() + '\n');
}

void CConsole::OutBytes(const QByteArray& bytes)
{
  WriteFlushed(stdout, bytes);
}

void CConsole::ErrLine(const QString& strText)
{
  WriteFlushed(stderr, strText.toUtf8() + '\n');
}

bool CConsole::IsErrJournal()
{
  const char* pszStream = std::getenv("JOURNAL_STREAM");
  struct stat info = {};
  if (!pszStream || ::fstat(STDERR_FILENO, &info) != 0)
    return false;
  unsigned long long nDevice = 0;
  unsigned long long nInode = 0;
  return std::sscanf(pszStream, "%llu:%llu", &nDevice, &nInode) == 2 && nDevice == info.st_dev &&
         nInode == info.st_ino;
}
