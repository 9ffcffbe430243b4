/*
 * Leaves a variable already set as it is; otherwise makes or reuses a per-user folder, such as
 * /tmp/runtime-1000 for user 1000, and checks it before publishing it.
 */
#include "gui/app/RuntimeDirectory.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

void EnsureRuntimeDirectory()
{
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
    return;
  const QByteArray path = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-%1").arg(::getuid()));
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
    return;
  // lstat: a link planted by someone else is not followed.
  struct stat info = {};
  // An existing folder skipped mkdir's mode, so type, owner and permissions are checked here: 0750
  // & 077 leaves 050 and is refused.
  if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0)
    return;
  qputenv("XDG_RUNTIME_DIR", path);
}
