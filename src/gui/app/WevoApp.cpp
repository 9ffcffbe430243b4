#include "app/WevoApp.h"

#include "Version.h"
#include "app/GuiStrings.h"
#include "app/InstanceServer.h"
#include "app/MainFrame.h"
#include "app/SplashWindow.h"
#include "app/TerminalTemplate.h"
#include "measure/MeasLeaderRegistry.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

CWevoApp::CWevoApp(CPrompt* pPrompt, QObject* pParent) : QObject(pParent), m_pPrompt(pPrompt) {}

CWevoApp::~CWevoApp() = default;

QString CWevoApp::DefaultInstanceName()
{
  const QString strRuntime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return QDir(strRuntime).filePath(QStringLiteral("wevo-instance"));
}

std::optional<int> CWevoApp::InitInstance(const QStringList& arguments)
{
  QCommandLineParser parser;
  parser.setApplicationDescription(GuiString(IDS_APP_TITLE));
  const QCommandLineOption helpOption = parser.addHelpOption();
  const QCommandLineOption versionOption = parser.addVersionOption();
  const QCommandLineOption noSplashOption(QStringLiteral("no-splash"), GuiString(IDS_CMD_NO_SPLASH));
  parser.addOption(noSplashOption);
  parser.addPositionalArgument(QStringLiteral("FILE.rv3"), GuiString(IDS_CMD_FILE),
                               GuiString(IDS_CMD_FILE_SYNTAX));
  if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
    std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
    return 2;
  }
  if (parser.isSet(helpOption)) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(versionOption)) {
    std::printf("%s %s\n", qPrintable(GuiString(IDS_APP_TITLE)), WEVO_VERSION_STRING);
    return 0;
  }
  CSplashWindow::EnableSplashScreen(!parser.isSet(noSplashOption));
  const QString strFile = parser.positionalArguments().isEmpty()
                              ? QString()
                              : QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
  if (m_strInstanceName.isEmpty())
    m_strInstanceName = DefaultInstanceName();
  if (CInstanceServer::HandOver(m_strInstanceName, strFile))
    return 0;

  const QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
  m_pluginPatterns = CMeasLeaderRegistry::SearchPatterns(settings, QCoreApplication::applicationDirPath());

  m_pMainFrame = std::make_unique<CMainFrame>(m_pluginPatterns, m_pPrompt);
  CSplashWindow::ShowSplashScreen(m_pMainFrame.get());
  m_pMainFrame->showMaximized();

  m_pServer = std::make_unique<CInstanceServer>(m_strInstanceName);
  connect(m_pServer.get(), &CInstanceServer::FileHandedOver, this, &CWevoApp::OpenHandedFile);
  m_pServer->Listen();

  if (!strFile.isEmpty() && !m_pMainFrame->GetTerminalTemplate().OpenDocumentFile(strFile))
    return 1;
  return std::nullopt;
}

void CWevoApp::OpenHandedFile(const QString& strPath)
{
  if (!strPath.isEmpty())
    m_pMainFrame->GetTerminalTemplate().OpenDocumentFile(strPath);
  m_pMainFrame->activateWindow();
  m_pMainFrame->raise();
}
