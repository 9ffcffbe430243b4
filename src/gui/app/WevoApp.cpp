#include "gui/app/WevoApp.h"

#include "core/Version.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "gui/app/DesktopDemo.h"
#include "gui/app/GuiStrings.h"
#include "gui/app/InstanceServer.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/pictures/SplashWindow.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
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
  const QCommandLineOption demoOption(QStringLiteral("demo"), GuiString(IDS_CMD_DEMO));
  parser.addOption(demoOption);
  const QCommandLineOption forOption(QStringLiteral("for"), GuiString(IDS_CMD_FOR),
                                     GuiString(IDS_CMD_FOR_VALUE));
  parser.addOption(forOption);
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
  bool bSecondsOk = true;
  const double dSeconds = parser.isSet(forOption) ? parser.value(forOption).toDouble(&bSecondsOk) : -1.0;
  if (!bSecondsOk || (parser.isSet(forOption) && dSeconds < 0.0)) {
    std::fprintf(stderr, "%s\n", qPrintable(GuiString(IDS_CMD_BAD_SECONDS).arg(parser.value(forOption))));
    return 2;
  }
  const bool bDemo = parser.isSet(demoOption);
  CSplashWindow::EnableSplashScreen(!parser.isSet(noSplashOption) && !bDemo);
  const QString strFile = parser.positionalArguments().isEmpty()
                              ? QString()
                              : QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
  if (m_strInstanceName.isEmpty())
    m_strInstanceName = DefaultInstanceName();
  // The demo runs in a program of its own, beside one the user may have open.
  if (!bDemo && CInstanceServer::HandOver(m_strInstanceName, strFile))
    return 0;

  const QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
  m_pluginPatterns = CMeasLeaderRegistry::SearchPatterns(settings, QCoreApplication::applicationDirPath());

  m_pMainFrame = std::make_unique<CMainFrame>(m_pluginPatterns, m_pPrompt);
  CSplashWindow::ShowSplashScreen(m_pMainFrame.get());
  m_pMainFrame->showMaximized();

  if (dSeconds >= 0.0)
    QTimer::singleShot(static_cast<int>(dSeconds * 1000.0), m_pMainFrame.get(), &QWidget::close);
  if (bDemo) {
    m_pDemo = std::make_unique<CDesktopDemo>(*m_pMainFrame, m_pluginPatterns);
    QString strError;
    if (!m_pDemo->Start(strError)) {
      if (!strError.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(strError));
      return 1;
    }
    return std::nullopt;
  }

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
