#include "gui/app/LockIndicators.h"

#include "gui/app/GuiStrings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTimerEvent>
#include <X11/XKBlib.h>

namespace {
// X tells no window when a lock changes while another program has the focus, so the panes look
// again this often.
constexpr int LOCK_POLL_MS = 250;
constexpr const char* LOCK_NAMES[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
constexpr int LOCK_TEXTS[3] = {IDS_INDICATOR_CAPS, IDS_INDICATOR_NUM, IDS_INDICATOR_SCRL};
} // namespace

CLockIndicators::CLockIndicators(QStatusBar* pStatusBar) : QObject(pStatusBar)
{
  if (auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    m_pDisplay = pX11->display();
  for (int n = 0; n < 3; ++n) {
    m_panes[n] = new QLabel;
    m_panes[n]->setObjectName(QStringLiteral("lockPane%1").arg(n));
    m_panes[n]->setFrameShape(QFrame::Panel);
    m_panes[n]->setFrameShadow(QFrame::Sunken);
    m_panes[n]->setAlignment(Qt::AlignCenter);
    // As wide as its text, whether the text shows or not, so the panes never jump.
    m_panes[n]->setMinimumWidth(m_panes[n]->fontMetrics().horizontalAdvance(GuiString(LOCK_TEXTS[n])) + 8);
    pStatusBar->addPermanentWidget(m_panes[n]);
    m_panes[n]->setVisible(IsAvailable());
    if (IsAvailable())
      m_atoms[n] = XInternAtom(static_cast<Display*>(m_pDisplay), LOCK_NAMES[n], False);
  }
  if (!IsAvailable())
    return;
  Update();
  m_timer.start(LOCK_POLL_MS, this);
}

void CLockIndicators::Update()
{
  if (!IsAvailable())
    return;
  for (int n = 0; n < 3; ++n) {
    Bool bOn = False;
    if (!XkbGetNamedIndicator(static_cast<Display*>(m_pDisplay), m_atoms[n], nullptr, &bOn, nullptr, nullptr))
      bOn = False;
    m_panes[n]->setText(bOn ? GuiString(LOCK_TEXTS[n]) : QString());
  }
}

void CLockIndicators::timerEvent(QTimerEvent* pEvent)
{
  if (pEvent->timerId() == m_timer.timerId())
    Update();
}
