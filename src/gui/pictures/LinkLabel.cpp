/*
 * Draws a label as a link, fits it to its text and opens its address on a left click. SetUrl
 * settles text and address first and then calls PositionWindow, which works from the current
 * geometry, so text, alignment and geometry should be set before it. The click result decides
 * between the visited colour and an error message, and a late failure can still undo the visited
 * state.
 */
#include "gui/pictures/LinkLabel.h"

#include "gui/app/DesktopPrompt.h"
#include "gui/app/GuiStrings.h"
#include "gui/help/OpenInBrowser.h"

#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {
// The results of opening a link, in the numbering its error texts go by.
constexpr int LINK_OPENED = 33;
// Same number as LINK_NO_BROWSER, so an immediate and a late failure show the same text.
constexpr int LINK_FILE_NOT_FOUND = 2;
} // namespace

CLinkLabel::CLinkLabel(QWidget* pParent) : QLabel(pParent)
{
  setObjectName(QStringLiteral("linkLabel"));
  setCursor(QCursor(QPixmap(QStringLiteral(":/cursors/link.png")), 0, 0));
}

void CLinkLabel::SetUrl(const QString& strUrl)
{
  m_strUrl = strUrl.isEmpty() ? text() : strUrl;
  if (text().isEmpty())
    setText(m_strUrl);
  setToolTip(m_strUrl);
  PositionWindow();
}

void CLinkLabel::SetVisited(bool bVisited)
{
  m_bVisited = bVisited;
  update();
}

// Measures with the font paintEvent uses. A centred text 100 wide in a label 202 wide takes 51 off
// each side; a text wider than the label makes it grow instead.
void CLinkLabel::PositionWindow()
{
  if (!m_bAdjustToFit)
    return;
  QFont font = this->font();
  font.setUnderline(m_bUnderline);
  const QSize text = QFontMetrics(font).size(Qt::TextSingleLine, this->text());
  QRect rc = geometry();
  if (alignment() & Qt::AlignVCenter)
    rc.adjust(0, (rc.height() - text.height()) / 2, 0, -(rc.height() - text.height()) / 2);
  else
    rc.setHeight(text.height());
  if (alignment() & Qt::AlignHCenter)
    rc.adjust((rc.width() - text.width()) / 2, 0, -(rc.width() - text.width()) / 2, 0);
  else if (alignment() & Qt::AlignRight)
    rc.setLeft(rc.right() + 1 - text.width());
  else
    rc.setWidth(text.width());
  setGeometry(rc);
}

// Replaces QLabel's own painting, so only plain text is drawn, without rich text or a frame.
void CLinkLabel::paintEvent(QPaintEvent* /*pEvent*/)
{
  QPainter painter(this);
  QFont font = this->font();
  font.setUnderline(m_bUnderline);
  painter.setFont(font);
  painter.setPen(m_bVisited ? m_crVisited : m_crLink);
  painter.drawText(rect(), int(alignment()), text());
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* pEvent)
{
  if (pEvent->button() != Qt::LeftButton || !rect().contains(pEvent->position().toPoint())) {
    QLabel::mouseReleaseEvent(pEvent);
    return;
  }
  // The callback may run after this method has returned; passing this as context keeps it from
  // running on a destroyed label.
  const int nResult = GotoUrl(m_strUrl, this, [this] {
    SetVisited(false);
    ReportError(LINK_NO_BROWSER);
  });
  m_bVisited = nResult > 32;
  if (m_bVisited)
    SetVisited(true);
  else
    ReportError(nResult);
}

int CLinkLabel::GotoUrl(const QString& strUrl, QObject* pContext, std::function<void()> fnGaveUp)
{
  return OpenInBrowser(QUrl::fromUserInput(strUrl), pContext, std::move(fnGaveUp)) ? LINK_OPENED
                                                                                   : LINK_FILE_NOT_FOUND;
}

// A code outside the table, such as 7, gets the unknown-error text with its number filled in.
QString CLinkLabel::ErrorText(int nCode)
{
  static const QHash<int, int> texts = {
      {0, IDS_LINK_OUT_OF_RESOURCES}, {2, IDS_LINK_FILE_NOT_FOUND},    {3, IDS_LINK_PATH_NOT_FOUND},
      {5, IDS_LINK_ACCESS_DENIED},    {8, IDS_LINK_OUT_OF_MEMORY},     {11, IDS_LINK_BAD_FORMAT},
      {26, IDS_LINK_SHARE},           {27, IDS_LINK_ASSOC_INCOMPLETE}, {28, IDS_LINK_DDE_TIMEOUT},
      {29, IDS_LINK_DDE_FAIL},        {30, IDS_LINK_DDE_BUSY},         {31, IDS_LINK_NO_ASSOC},
      {32, IDS_LINK_DLL_NOT_FOUND},
  };
  const auto it = texts.constFind(nCode);
  const QString strReason =
      it != texts.cend() ? GuiString(it.value())
                         : GuiString(IDS_LINK_UNKNOWN).replace(QStringLiteral("%d"), QString::number(nCode));
  return GuiString(IDS_LINK_ERROR_PREFIX) + strReason;
}

void CLinkLabel::ReportError(int nCode)
{
  if (m_pPrompt) {
    m_pPrompt->MessageBox(ErrorText(nCode), PROMPT_ICON_WARNING, PROMPT_BUTTONS_OK);
    return;
  }
  CDesktopPrompt(window()).MessageBox(ErrorText(nCode), PROMPT_ICON_WARNING, PROMPT_BUTTONS_OK);
}
