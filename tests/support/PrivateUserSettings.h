#pragma once

// Settings and state of a test program stay away from the user's own and from every other test
// program's: programs run in parallel, and one that clears or writes the program's settings must
// never change what another reads. Called before the test opens any QSettings. Tests alone.

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

inline bool IsolateUserSettings()
{
  QStandardPaths::setTestModeEnabled(true);
  // The folder lives as long as the process; test mode alone would share one for all of them.
  static QTemporaryDir s_settingsDir;
  if (!s_settingsDir.isValid())
    return false;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, s_settingsDir.path());
  return true;
}
