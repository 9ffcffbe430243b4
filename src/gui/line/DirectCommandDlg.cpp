/*
 * Asks for a command text and a bus address but sends nothing itself: values go in through
 * SetValues and come out through GetCommand and GetAddress. The address exists only as the row of
 * the combo box, shifted by one. Each showing arms m_bOpening, and the command box's first focus
 * after that puts the caret behind the text.
 */
#include "gui/line/DirectCommandDlg.h"

#include "gui/app/GuiStrings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDirectCommandDlg::CDirectCommandDlg(QWidget* pParent)
    : QDialog(pParent), m_pEditCommand(new QLineEdit), m_pComboAddress(new QComboBox)
{
  setObjectName(QStringLiteral("directCommandDlg"));
  setWindowTitle(GuiString(IDS_DIRECT_COMMAND_TITLE));
  m_pEditCommand->setObjectName(QStringLiteral("editCommand"));
  m_pComboAddress->setObjectName(QStringLiteral("comboAddress"));
  m_pEditCommand->setWhatsThis(GuiString(IDS_WHATSTHIS_DIRECT_COMMAND));
  m_pComboAddress->setWhatsThis(GuiString(IDS_WHATSTHIS_DIRECT_ADDRESS));
  m_pEditCommand->installEventFilter(this);
  // "No address" takes row 0, so address n stands in row n + 1: address 7 is row 8. SetValues and
  // GetAddress both count on this order.
  m_pComboAddress->addItem(GuiString(IDS_DIRECT_NO_ADDRESS));
  for (int nAddress = 0; nAddress <= 99; ++nAddress)
    m_pComboAddress->addItem(QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0')));

  auto* pForm = new QFormLayout;
  pForm->addRow(GuiString(IDS_DIRECT_COMMAND_LABEL), m_pEditCommand);
  pForm->addRow(GuiString(IDS_DIRECT_ADDRESS_LABEL), m_pComboAddress);
  auto* pButtons = new QDialogButtonBox;
  QPushButton* pSend = pButtons->addButton(GuiString(IDS_DIRECT_SEND), QDialogButtonBox::AcceptRole);
  pSend->setObjectName(QStringLiteral("buttonSend"));
  pSend->setWhatsThis(GuiString(IDS_WHATSTHIS_DIRECT_SEND));
  pSend->setDefault(true);
  pButtons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("buttonCancel"));
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // Cancel does not put the fields back, so the getters return the edited values after it too;
  // only the dialog's result tells the two apart.
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* pLayout = new QVBoxLayout(this);
  pLayout->addLayout(pForm);
  pLayout->addWidget(pButtons);
}

void CDirectCommandDlg::SetValues(const QString& strCommand, int nAddress)
{
  m_pEditCommand->setText(strCommand);
  // -1 becomes row 0 and 99 becomes row 100; a value outside that range, such as 150, falls back
  // to no address.
  m_pComboAddress->setCurrentIndex(nAddress >= -1 && nAddress <= 99 ? nAddress + 1 : 0);
}

QString CDirectCommandDlg::GetCommand() const
{
  return m_pEditCommand->text();
}

int CDirectCommandDlg::GetAddress() const
{
  return m_pComboAddress->currentIndex() - 1;
}

void CDirectCommandDlg::showEvent(QShowEvent* pEvent)
{
  QDialog::showEvent(pEvent);
  // Set before setFocus, which in an active window can deliver the focus event at once.
  m_bOpening = true;
  m_pEditCommand->setFocus();
}

bool CDirectCommandDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
  // A command begun by one typed character goes on from where it was typed. The box's focus comes
  // with the window's activation, which may be well after showing under a window manager, and
  // selects the whole text; the caret is put after it once that has happened.
  if (pWatched == m_pEditCommand && pEvent->type() == QEvent::FocusIn && m_bOpening) {
    // Cleared at the first focus, so that tabbing back into the box later keeps its usual
    // selecting.
    m_bOpening = false;
    // The filter sees the event before the box does, so the text is not yet selected here. The
    // queued call runs after the box has handled the focus, and is dropped if the box is destroyed
    // first.
    QMetaObject::invokeMethod(
        m_pEditCommand,
        [this] {
          m_pEditCommand->deselect();
          m_pEditCommand->end(false);
        },
        Qt::QueuedConnection);
  }
  return QDialog::eventFilter(pWatched, pEvent);
}
