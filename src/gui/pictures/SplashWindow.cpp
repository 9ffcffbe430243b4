#include "gui/pictures/SplashWindow.h"

#include "core/Version.h"
#include "gui/app/GuiStrings.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {
bool g_bSplashEnabled = false;
QPointer<CSplashWindow> g_pSplash;
// Where the version is written on the picture, beside the program's name.
constexpr QRect SPLASH_VERSION_RECT(160, 40, 90, 20);
} // namespace

void CSplashWindow::EnableSplashScreen(bool bEnable)
{
  g_bSplashEnabled = bEnable;
}

void CSplashWindow::ShowSplashScreen(QWidget* pParent)
{
  if (!g_bSplashEnabled || g_pSplash)
    return;
  CDib dib;
  if (!dib.LoadBitmapResource(QStringLiteral(":/pictures/splash.bmp")))
    return;
  g_pSplash = new CSplashWindow(pParent, std::move(dib));
  g_pSplash->show();
  g_pSplash->repaint();
}

void CSplashWindow::HideSplashScreen()
{
  if (!g_pSplash)
    return;
  QWidget* pOwner = g_pSplash->m_pOwner;
  delete g_pSplash;
  if (pOwner)
    pOwner->repaint();
}

CSplashWindow* CSplashWindow::Current()
{
  return g_pSplash;
}

CSplashWindow::CSplashWindow(QWidget* pParent, CDib dib)
    : QWidget(pParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_dib(std::move(dib)), m_pOwner(pParent)
{
  setObjectName(QStringLiteral("splashWindow"));
  setFixedSize(m_dib.GetWidth(), m_dib.GetHeight());
  const QRect rcOver = pParent && pParent->isVisible() ? pParent->frameGeometry()
                       : screen()                      ? screen()->availableGeometry()
                                                       : QRect();
  move(rcOver.center() - rect().center());
  qApp->installEventFilter(this);
  m_timer.start(SPLASH_SHOW_MS, this);
}

CSplashWindow::~CSplashWindow()
{
  qApp->removeEventFilter(this);
}

bool CSplashWindow::eventFilter(QObject* /*pWatched*/, QEvent* pEvent)
{
  switch (pEvent->type()) {
  case QEvent::ShortcutOverride:
    // Taken as the splash's own, so no shortcut fires for the press either.
    pEvent->accept();
    [[fallthrough]];
  case QEvent::KeyPress:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::NonClientAreaMouseButtonPress:
    // Hidden once the press has been swallowed, so the release that follows finds no splash.
    QMetaObject::invokeMethod(
        qApp, [] { HideSplashScreen(); }, Qt::QueuedConnection);
    return true;
  default:
    return false;
  }
}

void CSplashWindow::paintEvent(QPaintEvent* /*pEvent*/)
{
  QPainter painter(this);
  m_dib.Draw(painter, 0, 0);
  // The version is written at run time, so the picture never shows an old one.
  painter.setPen(QColor(176, 196, 228));
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(13);
  painter.setFont(font);
  painter.drawText(SPLASH_VERSION_RECT, Qt::AlignLeft | Qt::AlignBottom,
                   GuiString(IDS_SPLASH_VERSION).arg(QStringLiteral(WEVO_VERSION_STRING)));
}

void CSplashWindow::timerEvent(QTimerEvent* pEvent)
{
  if (pEvent->timerId() == m_timer.timerId())
    HideSplashScreen();
}
