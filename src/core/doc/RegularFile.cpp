/*
 * Opens a path as a raw descriptor, checks the type on that descriptor rather than on the path,
 * and then hands it to the QFile.
 */
#include "core/doc/RegularFile.h"

#include "core/CoreStrings.h"
#include "core/doc/WevoDoc.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(QFile& file, const QString& strPath, QString& strError)
{
  // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting for one.
  const int nFd =
      ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (nFd < 0) {
    strError = qt_error_string(errno);
    return DOC_LOAD_ERROR_FILE;
  }
  struct stat info = {};
  if (::fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(nFd);
    strError = CoreString(IDS_NOT_REGULAR_FILE);
    return DOC_LOAD_ERROR_NOT_REGULAR;
  }
  ::fcntl(nFd, F_SETFL, ::fcntl(nFd, F_GETFL) & ~O_NONBLOCK);
  // On success the QFile owns nFd and closes it; on failure it is still this function's to close.
  if (!file.open(nFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(nFd);
    strError = file.errorString();
    return DOC_LOAD_ERROR_FILE;
  }
  return 0;
}
