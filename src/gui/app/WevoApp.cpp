#include "gui/app/WevoApp.h"

#include "core/doc/SignalWatcher.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "gui/app/DesktopDemo.h"
#include "gui/app/InstanceServer.h"
#include "gui/app/MainFrame.h"
#include "gui/app/StartupOptions.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/pictures/SplashWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QLayout>
#include <QScreen>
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
  CStartupOptions options;
  if (const std::optional<int> nExit = options.Parse(arguments))
    return nExit;
  const bool bDemo = options.IsDemo();
  const double dSeconds = options.GetSeconds();
  const QString& strFile = options.GetFile();
  CSplashWindow::EnableSplashScreen(options.IsSplashWanted());
  if (m_strInstanceName.isEmpty())
    m_strInstanceName = DefaultInstanceName();
  // The demo runs in a program of its own, beside one the user may have open.
  if (!bDemo && CInstanceServer::HandOver(m_strInstanceName, strFile))
    return 0;

  const QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
  m_pluginPatterns = CMeasLeaderRegistry::SearchPatterns(settings, QCoreApplication::applicationDirPath());

  UseSansFont();
  m_pMainFrame = std::make_unique<CMainFrame>(m_pluginPatterns, m_pPrompt);
  // A session that ends, a service manager or a closed terminal stops the program through its own
  // closing, so that the exchange in flight finishes and its record is written.
  m_pSignals = std::make_unique<CSignalWatcher>(std::initializer_list<int>{SIGTERM, SIGHUP, SIGINT});
  connect(m_pSignals.get(), &CSignalWatcher::Stopped, this, &CWevoApp::OnStopSignal);
  CSplashWindow::ShowSplashScreen(m_pMainFrame.get());
  // The window manager maximizes later; the panels of the documents opened now are laid out in
  // the window area, which is to be as wide as it will be, not as wide as a new window starts.
  if (const QScreen* pScreen = m_pMainFrame->screen())
    m_pMainFrame->resize(pScreen->availableGeometry().size());
  m_pMainFrame->showMaximized();
  m_pMainFrame->layout()->activate();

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

void CWevoApp::OnStopSignal()
{
  for (const QString& strReport : m_pMainFrame->GetTerminalTemplate().CloseAllKeepingChanges())
    std::fprintf(stderr, "%s\n", qPrintable(strReport));
  m_pMainFrame->close();
  QCoreApplication::quit();
}

void CWevoApp::OpenHandedFile(const QString& strPath)
{
  if (!strPath.isEmpty())
    m_pMainFrame->GetTerminalTemplate().OpenDocumentFile(strPath);
  m_pMainFrame->activateWindow();
  m_pMainFrame->raise();
}

void CWevoApp::UseSansFont()
{
  // Where fontconfig answers the toolkit's "sans-serif" with a monospace face (a machine with only
  // the build's fonts), menus and dialogs would be set in it; a sans face is asked for by name.
  QFont font = QApplication::font();
  if (!QFontInfo(font).fixedPitch())
    return;
  font.setFamilies(
      {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
}
