#pragma once

// The program's settings in a temporary directory for the whole test program, so that no test
// reads or changes the user's own. Made before anything in the process opens QSettings.

#include <QSettings>
#include <QTemporaryDir>

class CPrivateSettings
{
public:
  CPrivateSettings() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path())); }
  CPrivateSettings(const CPrivateSettings&) = delete;
  CPrivateSettings& operator=(const CPrivateSettings&) = delete;

  bool IsValid() const { return m_dir.isValid(); }
  // The code page that set-up files are stored in from now on; empty for none set.
  static void SetCodePage(const QString& strName)
  {
    QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
    if (strName.isEmpty())
      settings.remove(QStringLiteral("Files/CodePage"));
    else
      settings.setValue(QStringLiteral("Files/CodePage"), strName);
    settings.sync();
  }

private:
  QTemporaryDir m_dir;
};
