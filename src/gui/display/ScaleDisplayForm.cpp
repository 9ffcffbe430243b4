/*
 * Shows one indicator as a picture of its front panel and sends the user's clicks back to it.
 * While on-line, a timer asks the document to poll the address; OnUpdate then refreshes the
 * display, lamps and strips from the scale record. Keys send commands, limit strips open the
 * limits dialog, and the status strip brings up the terminal. The address and the on-line flag
 * decide what is shown, so the setters store them before refreshing. The record is looked up anew
 * each time, and may be null.
 */
#include "gui/display/ScaleDisplayForm.h"

#include "core/doc/Scale.h"
#include "core/doc/TrafficTerminal.h"
#include "core/doc/WevoDoc.h"
#include "core/line/LineRequest.h"
#include "gui/app/GuiStrings.h"
#include "gui/display/FloodFill.h"
#include "gui/display/LimitStripTexts.h"
#include "gui/display/LimitsDlg.h"
#include "gui/display/PanelButton.h"
#include "gui/display/PanelDisplay.h"
#include "gui/display/PanelLamp.h"
#include "gui/display/PanelLayout.h"
#include "gui/display/PanelTemplate.h"
#include "gui/display/ScaleDisplayFrame.h"
#include "gui/records/StatisticsWnd.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace {

// The same strip text: Format and the strips read nothing else of a value.
bool SameWeight(const CWeightValue& a, const CWeightValue& b)
{
  // Both sides are copies of record values, so exact comparison is enough. A false difference
  // would merely format the texts again.
  return a.m_dValue == b.m_dValue && a.m_nPounds == b.m_nPounds && a.m_nUnit == b.m_nUnit &&
         a.m_nDecimals == b.m_nDecimals && a.m_bValid == b.m_bValid;
}

} // namespace

CScaleDisplayForm::CScaleDisplayForm(CWevoDoc* pDoc, QWidget* pParent)
    : QWidget(pParent), m_pDoc(pDoc), m_picture(QStringLiteral(":/pictures/panel.bmp"))
{
  // Drawn from a true-colour copy: an 8-bit picture would be converted on every paint.
  m_picture.convertTo(QImage::Format_RGB32);
  setFixedSize(PANEL_PICTURE_WIDTH, PANEL_PICTURE_HEIGHT);
  // The picture covers every pixel, so a changed lamp is drawn over the form and never over the
  // frame and window area behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Must follow the conversion, because the controls cut their backgrounds and lamp masks out of
  // m_picture here.
  CreateControls();
  connect(&m_timer, &QTimer::timeout, this, [this] {
    if (m_pDoc)
      m_pDoc->PollScale(m_nAddress);
  });
}

CScaleDisplayForm::~CScaleDisplayForm()
{
  m_timer.stop();
  // The frame goes with the form; taken out first, so that deleting the frame leaves this alone.
  if (CScaleDisplayFrame* pFrame = Frame()) {
    // Still a child, the form would be deleted a second time by its frame. In the opposite case,
    // where the frame goes first, children are deleted in the QWidget destructor; Frame() then no
    // longer finds a CScaleDisplayFrame, and this block is skipped.
    setParent(nullptr);
    delete pFrame;
  }
}

void CScaleDisplayForm::CreateControls()
{
  // Counts lamps, not controls: m_lamps and m_lampControls share this index, and UpdateStatus uses
  // it to pair each lamp with its flag.
  int nLamp = 0;
  for (const CPanelControl& control : g_panelTemplate) {
    const QRect rc = PanelControlRect(control.m_rcDialog);
    QAbstractButton* pControl = nullptr;
    switch (control.m_nKind) {
    case PANEL_DISPLAY:
      pControl = m_pDisplay = new CPanelDisplay(this);
      break;
    case PANEL_LAMP: {
      // The fill starts at the middle of the control, so the lamp spot must cover that point: a
      // black pixel there gives an empty mask.
      const QPoint ptCentre = rc.topLeft() + QPoint(rc.width() / 2, rc.height() / 2);
      auto* pLamp =
          new CPanelLamp(Background(rc), FloodFillMask(m_picture, rc, ptCentre), control.m_rgbLit, this);
      m_lampControls[nLamp] = &control;
      m_lamps[nLamp++] = pLamp;
      pControl = pLamp;
      break;
    }
    case PANEL_KEY:
    case PANEL_STRIP: {
      auto* pButton = new CPanelButton(Background(rc), this);
      m_handButtons << pButton;
      pControl = pButton;
      if (control.m_nKind == PANEL_KEY) {
        const char* pszCommand = control.m_pszCommand;
        connect(pButton, &QAbstractButton::clicked, this, [this, pszCommand] { OnKey(pszCommand); });
      } else if (control.m_nId == PANEL_ID_STATUS) {
        // Tested by id before the open mode is used. The update methods use m_pStatus and the
        // other strip pointers unchecked, so the template must contain these ids.
        m_pStatus = pButton;
        connect(pButton, &QAbstractButton::clicked, this, &CScaleDisplayForm::ShowTerminal);
      } else {
        const int nMode = control.m_nOpenMode;
        connect(pButton, &QAbstractButton::clicked, this, [this, nMode] { OpenLimits(nMode); });
      }
      if (control.m_nId == PANEL_ID_LOWER)
        m_pLower = pButton;
      else if (control.m_nId == PANEL_ID_ACCEPT)
        m_pAccept = pButton;
      else if (control.m_nId == PANEL_ID_UPPER)
        m_pUpper = pButton;
      else if (control.m_nId == PANEL_ID_TARE)
        m_pTare = pButton;
      break;
    }
    }
    pControl->setObjectName(QString::fromLatin1(control.m_pszObjectName));
    pControl->setGeometry(rc);
    const QString strName = GuiString(control.m_nNameId);
    pControl->setAccessibleName(strName);
    pControl->setToolTip(strName);
    pControl->setWhatsThis(GuiString(control.m_nWhatsThisId));
  }
  // Needs the complete m_handButtons; the display and the lamps are not in it and keep the normal
  // pointer.
  UpdateCursors();
}

// Form and picture coordinates are the same, so a control's rectangle cuts out exactly what lies
// beneath it. Without a picture the piece is plain window colour, matching paintEvent.
QImage CScaleDisplayForm::Background(const QRect& rc) const
{
  if (!m_picture.isNull())
    return m_picture.copy(rc);
  QImage background(rc.size(), QImage::Format_RGB32);
  background.fill(palette().window().color());
  return background;
}

CScaleDisplayFrame* CScaleDisplayForm::Frame() const
{
  return qobject_cast<CScaleDisplayFrame*>(parentWidget());
}

CScale* CScaleDisplayForm::GetScale() const
{
  return m_pDoc ? m_pDoc->GetScale(m_nAddress) : nullptr;
}

// One poll goes out at once, but the panel starts off-line with its timer stopped until
// SetOnline(true).
void CScaleDisplayForm::SetScaleAddress(int nAddress)
{
  m_nAddress = nAddress;
  if (m_pDoc)
    m_pDoc->PollScale(m_nAddress);
  SetOnline(false);
  UpdateFrameTitle();
}

void CScaleDisplayForm::SetOnline(bool bOnline)
{
  // Stored first, since the three updates below read it.
  m_bOnline = bOnline;
  UpdateStatus();
  UpdateLimits();
  UpdateCursors();
  if (bOnline)
    StartTimer();
  else
    m_timer.stop();
}

void CScaleDisplayForm::OnUpdate(int nHint, const void* pObject)
{
  // This must come before the cast: pObject is untyped, and it is taken for a request under these
  // two hints alone.
  if (nHint != DOC_HINT_STATUS && nHint != DOC_HINT_LIMITS)
    return;
  // A reply changes the record it is for and no other, so the panels of the other 98 indicators
  // have nothing to refresh; an update without a request refreshes every panel.
  const auto* pRequest = static_cast<const CLineRequest*>(pObject);
  if (pRequest && pRequest->m_nAddress != m_nAddress)
    return;
  if (nHint == DOC_HINT_STATUS)
    UpdateStatus();
  else
    UpdateLimits();
}

void CScaleDisplayForm::ShowFrame(bool bShow)
{
  if (CScaleDisplayFrame* pFrame = Frame())
    pFrame->setVisible(bShow);
}

void CScaleDisplayForm::UpdateFrameTitle()
{
  if (CScaleDisplayFrame* pFrame = Frame())
    pFrame->UpdateTitle();
}

QPoint CScaleDisplayForm::GetFramePosition() const
{
  const CScaleDisplayFrame* pFrame = Frame();
  // Without a frame this gives (0, 0), which a caller cannot tell from a frame in the top left
  // corner.
  return pFrame ? pFrame->pos() : QPoint();
}

void CScaleDisplayForm::MoveFrame(const QPoint& ptTopLeft)
{
  if (CScaleDisplayFrame* pFrame = Frame())
    pFrame->move(ptTopLeft);
}

QString CScaleDisplayForm::GetScaleTitle() const
{
  const CScale* pScale = GetScale();
  if (!pScale)
    return {};
  // Address 7 of a scale named "A" gives "A [07]"; two digits are the minimum, not a limit. The
  // name is joined on rather than passed through arg(), so a "%1" in it stays as it is.
  return pScale->m_strName + QStringLiteral(" [") +
         QStringLiteral("%1").arg(m_nAddress, 2, 10, QLatin1Char('0')) + QLatin1Char(']');
}

int CScaleDisplayForm::GetPollPeriod() const
{
  return m_timer.isActive() ? m_timer.interval() : 0;
}

void CScaleDisplayForm::paintEvent(QPaintEvent* pEvent)
{
  QPainter painter(this);
  if (m_picture.isNull()) {
    painter.fillRect(pEvent->rect(), palette().window());
    return;
  }
  // The form promises to paint every pixel it is asked for, so each damaged rectangle is copied
  // from the same place in the picture, unscaled.
  for (const QRect& rc : pEvent->region())
    painter.drawImage(rc, m_picture, rc);
}

void CScaleDisplayForm::UpdateStatus()
{
  const CScale* pScale = GetScale();
  // Off-line or without a record the display is blank and the lamps are dark. In the loop below,
  // bLive also keeps a null pScale from being used.
  const bool bLive = m_bOnline && pScale;
  m_pDisplay->SetDisplayText(bLive ? pScale->m_strDisplay : QString());
  for (int n = 0; n < PANEL_LAMP_COUNT; ++n)
    m_lamps[n]->SetLit(bLive && pScale->*(m_lampControls[n]->m_pLampFlag));
  // Being off-line outranks a communication error. On-line without a record, the strip keeps its
  // text.
  if (!m_bOnline)
    m_pStatus->SetStripText(GuiString(IDS_PANEL_OFFLINE));
  else if (pScale)
    m_pStatus->SetStripText(pScale->m_bCommError ? GuiString(IDS_PANEL_COMM_ERROR) : QString());
}

void CScaleDisplayForm::UpdateLimits()
{
  const CScale* pScale = GetScale();
  if (!pScale)
    return;
  // Every panel hears every limits reply; one whose record brought the same values has nothing to
  // format.
  const std::array<CWeightValue, 3> limits = {pScale->m_under, pScale->m_over, pScale->m_tare};
  // The on-line flag belongs to the comparison: going off-line leaves the values as they were, yet
  // the strips must be emptied. m_bLimitsShown makes the first call pass, when there is nothing to
  // compare with.
  if (m_bLimitsShown && m_bLimitsShownOnline == m_bOnline &&
      std::equal(limits.begin(), limits.end(), m_limitsShown.begin(), SameWeight))
    return;
  m_bLimitsShown = true;
  m_bLimitsShownOnline = m_bOnline;
  m_limitsShown = limits;
  const CLimitStripTexts texts = m_bOnline ? CLimitStripTexts::FromScale(*pScale) : CLimitStripTexts();
  m_pLower->SetStripText(texts.m_strLower);
  m_pAccept->SetStripText(texts.m_strAccept);
  m_pUpper->SetStripText(texts.m_strUpper);
  m_pTare->SetStripText(texts.m_strTare);
}

void CScaleDisplayForm::UpdateCursors()
{
  // The pointing hand over keys and strips, in greys while off-line; its hot spot is the fingertip.
  const QCursor hand(QPixmap(m_bOnline ? QStringLiteral(":/cursors/hand.png")
                                       : QStringLiteral(":/cursors/hand-offline.png")),
                     0, 0);
  for (CPanelButton* pButton : m_handButtons)
    pButton->setCursor(hand);
}

// The period is read at the start, so a changed one takes effect the next time the timer is
// started. Without a record it stays stopped.
void CScaleDisplayForm::StartTimer()
{
  const CScale* pScale = GetScale();
  m_timer.stop();
  if (pScale)
    m_timer.start(pScale->GetPollPeriodMs());
}

void CScaleDisplayForm::OnKey(const char* pszCommand)
{
  if (m_pDoc)
    m_pDoc->SendScaleCommand(m_nAddress, QString::fromLatin1(pszCommand));
}

void CScaleDisplayForm::OpenLimits(int nMode)
{
  CScale* pScale = GetScale();
  if (!pScale)
    return;
  CLimitsDlg dlg(window());
  CLimitsFields& fields = dlg.Fields();
  fields.LoadFromScale(*pScale);
  fields.m_nOpenMode = nMode;
  // The document may close this form while the dialog runs its own event loop.
  const QPointer<CScaleDisplayForm> pSelf(this);
  // pSelf is tested before m_pDoc and m_nAddress, which are members of a form that may be gone.
  // The record is looked up again, as the old pointer may no longer hold.
  if (dlg.exec() != QDialog::Accepted || !pSelf || !m_pDoc->GetScale(m_nAddress))
    return;
  // The dialog changed plain numbers; this turns them into the three weight values that are sent.
  fields.StoreToValues();
  m_pDoc->SendLimits(m_nAddress, fields.m_upper, fields.m_lower, fields.m_tare);
}

void CScaleDisplayForm::ShowTerminal()
{
  // The terminal is the document's own window; the core knows it only as the traffic sink.
  auto* pTerminal = m_pDoc ? dynamic_cast<QWidget*>(m_pDoc->GetTerminalView()) : nullptr;
  QWidget* pFrame = pTerminal;
  while (pFrame && !qobject_cast<QMdiSubWindow*>(pFrame))
    pFrame = pFrame->parentWidget();
  if (!pFrame)
    return;
  // Brings the window back if it was hidden or minimised, which activating alone might not do.
  pFrame->showNormal();
  auto* pSubWindow = static_cast<QMdiSubWindow*>(pFrame);
  if (pSubWindow->mdiArea())
    pSubWindow->mdiArea()->setActiveSubWindow(pSubWindow);
}

void CScaleDisplayForm::contextMenuEvent(QContextMenuEvent* pEvent)
{
  QMenu menu(this);
  QAction* pStatistics = menu.addAction(GuiString(IDS_PANEL_STATISTICS));
  pStatistics->setObjectName(QStringLiteral("actionPanelStatistics"));
  // A dismissed menu returns null, which never equals pStatistics.
  if (menu.exec(pEvent->globalPos()) == pStatistics && m_pDoc)
    CStatisticsWnd::ShowFor(m_pDoc, m_nAddress, window());
}
