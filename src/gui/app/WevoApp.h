#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class CDesktopDemo;
class CMainFrame;
class CPrompt;
class CInstanceServer;
class CSignalWatcher;

// The application: start-up in its fixed order, the main frame, and the hand-over of a file from
// a second start of the program.
class CWevoApp : public QObject
{
  Q_OBJECT

public:
  // pPrompt stands in for the message boxes when given.
  explicit CWevoApp(CPrompt* pPrompt = nullptr, QObject* pParent = nullptr);
  ~CWevoApp() override;

  // The name under which the running program takes files from later starts; a path or a name in
  // the user's runtime directory (DefaultInstanceName when not set). Set before InitInstance.
  void SetInstanceName(const QString& strName) { m_strInstanceName = strName; }
  // Runs start-up over the program's arguments (the first is the program). An exit code when the
  // program ends here (help, version, a file handed to the running program, a file that cannot
  // be opened); nothing when it goes on into the event loop.
  std::optional<int> InitInstance(const QStringList& arguments);

  CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
  const QStringList& GetPluginPatterns() const { return m_pluginPatterns; }

  // The default instance name: one per user, in the runtime directory.
  static QString DefaultInstanceName();

private:
  void OpenHandedFile(const QString& strPath);
  // SIGTERM, SIGHUP or SIGINT: every document closes as on quitting, but without a question;
  // unsaved changes go to recovery copies, told on stderr.
  void OnStopSignal();
  static void UseSansFont();

  CPrompt* m_pPrompt;
  QString m_strInstanceName;
  QStringList m_pluginPatterns;
  // Before the main frame, so that the demo's simulated bus outlives the documents on it.
  std::unique_ptr<CDesktopDemo> m_pDemo;
  std::unique_ptr<CMainFrame> m_pMainFrame;
  std::unique_ptr<CInstanceServer> m_pServer;
  std::unique_ptr<CSignalWatcher> m_pSignals;
};
