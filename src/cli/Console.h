#pragma once

#include <QByteArray>
#include <QString>

// Writes to the program's standard streams. Every call is flushed at once, so a pipe sees each
// line live and nothing is lost when the program is stopped by a signal.
class CConsole
{
public:
  // Lets writes to a closed pipe fail instead of killing the program; a failed write to stdout
  // then raises SIGTERM once, which a running set-up answers by closing cleanly.
  static void IgnoreBrokenPipe();
  // Writes text as UTF-8 to stdout followed by a newline.
  static void OutLine(const QString& strText);
  // Writes bytes to stdout unchanged.
  static void OutBytes(const QByteArray& bytes);
  // Writes text as UTF-8 to stderr followed by a newline.
  static void ErrLine(const QString& strText);
  // Whether stderr is the systemd journal's stream (JOURNAL_STREAM names its device and inode),
  // which stamps every line with the time by itself.
  static bool IsErrJournal();
};
