#include "gui/app/DialogWidth.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QMessageBox>

namespace {

// The window manager's icon and its minimize, maximize and close buttons beside the title.
constexpr int DIALOG_CAPTION_FRAME = 120;
// The caption width a fixed-size dialog's layout has been widened to.
constexpr char DIALOG_STRUT_PROPERTY[] = "wevoCaptionStrut";

} // namespace

CDialogWidth::CDialogWidth(QObject* pParent) : QObject(pParent)
{
  qApp->installEventFilter(this);
}

CDialogWidth::~CDialogWidth()
{
  qApp->removeEventFilter(this);
}

int CDialogWidth::CaptionNeed(const QString& strTitle)
{
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(strTitle) + DIALOG_CAPTION_FRAME;
}

void CDialogWidth::Fit(QDialog* pDialog)
{
  const int nNeed = CaptionNeed(pDialog->windowTitle());
  auto* pBox = qobject_cast<QBoxLayout*>(pDialog->layout());
  if (pBox && pBox->sizeConstraint() == QLayout::SetFixedSize) {
    // A fixed-size dialog takes its width from its layout every time the layout is redone; a strut
    // widens the layout itself.
    if (pDialog->property(DIALOG_STRUT_PROPERTY).toInt() < nNeed) {
      const QMargins margins = pBox->contentsMargins();
      pBox->addStrut(nNeed - margins.left() - margins.right());
      pDialog->setProperty(DIALOG_STRUT_PROPERTY, nNeed);
      pBox->activate();
    }
  } else if (pDialog->minimumWidth() < nNeed) {
    pDialog->setMinimumWidth(nNeed);
  }
  if (pDialog->width() < nNeed)
    pDialog->resize(nNeed, pDialog->height());
}

bool CDialogWidth::eventFilter(QObject* pWatched, QEvent* pEvent)
{
  // Shown, the dialog has its size and is not yet on the screen; a caption may change later.
  const QEvent::Type nType = pEvent->type();
  if (nType != QEvent::Show && nType != QEvent::WindowTitleChange)
    return false;
  auto* pDialog = qobject_cast<QDialog*>(pWatched);
  // A message box sizes itself for its caption; a tool window has a small frame of its own and the
  // size its user gave it.
  if (!pDialog || !pDialog->isWindow() || pDialog->windowType() == Qt::Tool ||
      qobject_cast<QMessageBox*>(pDialog))
    return false;
  if (nType == QEvent::Show || pDialog->isVisible())
    Fit(pDialog);
  return false;
}
