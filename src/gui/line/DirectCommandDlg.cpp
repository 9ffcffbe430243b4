#include "line/DirectCommandDlg.h"

#include "app/GuiStrings.h"

#include <QComboBox>
#include <QDialogButtonBox>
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
  m_pComboAddress->addItem(GuiString(IDS_DIRECT_NO_ADDRESS));
  for (int nAddress = 0; nAddress <= 99; ++nAddress)
    m_pComboAddress->addItem(QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0')));

  auto* pForm = new QFormLayout;
  pForm->addRow(GuiString(IDS_DIRECT_COMMAND_LABEL), m_pEditCommand);
  pForm->addRow(GuiString(IDS_DIRECT_ADDRESS_LABEL), m_pComboAddress);
  auto* pButtons = new QDialogButtonBox;
  QPushButton* pSend = pButtons->addButton(GuiString(IDS_DIRECT_SEND), QDialogButtonBox::AcceptRole);
  pSend->setObjectName(QStringLiteral("buttonSend"));
  pSend->setDefault(true);
  pButtons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("buttonCancel"));
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* pLayout = new QVBoxLayout(this);
  pLayout->addLayout(pForm);
  pLayout->addWidget(pButtons);
}

void CDirectCommandDlg::SetValues(const QString& strCommand, int nAddress)
{
  m_pEditCommand->setText(strCommand);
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
  // A command begun by one typed character goes on from where it was typed. Queued, because the
  // dialog's activation gives the box its focus afterwards, selecting all of its text.
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_pEditCommand->setFocus();
        m_pEditCommand->deselect();
        m_pEditCommand->end(false);
      },
      Qt::QueuedConnection);
}
