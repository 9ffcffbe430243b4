#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The desktop program's command line. It is read before the application object exists, so that
// --help, --version and a wrong command line are answered without a screen.
class CStartupOptions
{
public:
  // Reads arguments (the first is the program). An exit code when the program ends here: 0 after
  // printing the help or the version on stdout, 2 after a usage error on stderr; nothing when it
  // goes on to start. Before the application object has taken the toolkit's own options
  // (-platform, -display), bToolkitOptionsTaken is FALSE and a command line with an unknown
  // option in their one-dash form is left for the reading after it: nothing is printed then.
  std::optional<int> Parse(const QStringList& arguments, bool bToolkitOptionsTaken = true);

  bool IsDemo() const { return m_bDemo; }
  bool IsSplashWanted() const { return m_bSplash; }
  // The seconds after which the program ends; negative when it runs until closed.
  double GetSeconds() const { return m_dSeconds; }
  // The set-up file to open, as an absolute path; empty for none.
  const QString& GetFile() const { return m_strFile; }

private:
  bool m_bDemo = false;
  bool m_bSplash = true;
  double m_dSeconds = -1.0;
  QString m_strFile;
};
