/*
 * Shows how far a long task has come and passes on the user's wish to stop it. The task feeds it
 * through SetText and SetPos; a refusal of any kind ends in reject, which emits Cancelled and
 * leaves the window open.
 */
#include "gui/line/ProgressDlg.h"

#include "gui/app/GuiStrings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CProgressDlg::CProgressDlg(QWidget* pParent)
    : QDialog(pParent), m_pText(new QLabel(this)), m_pBar(new QProgressBar(this)), m_pCancel(nullptr)
{
  m_pText->setObjectName(QStringLiteral("textStatus"));
  m_pBar->setObjectName(QStringLiteral("progress"));
  m_pBar->setWhatsThis(GuiString(IDS_WHATSTHIS_PROGRESS_BAR));
  m_pBar->setRange(0, 100);
  m_pBar->setValue(0);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  m_pCancel = pButtons->button(QDialogButtonBox::Cancel);
  m_pCancel->setObjectName(QStringLiteral("buttonCancel"));
  connect(pButtons, &QDialogButtonBox::rejected, this, &CProgressDlg::reject);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addWidget(m_pText);
  pLayout->addWidget(m_pBar);
  pLayout->addWidget(pButtons);
  setMinimumWidth(320);
}

void CProgressDlg::SetText(const QString& strText)
{
  m_pText->setText(strText);
}

// QProgressBar ignores a value outside the 0..100 range set in the constructor.
void CProgressDlg::SetPos(int nPosition)
{
  m_pBar->setValue(nPosition);
}

// QDialog::reject is deliberately not called: the dialog's exec goes on until the task calls done.
void CProgressDlg::reject()
{
  // Escape, the close box and Cancel all ask once; the task closes the window when it has stopped.
  m_pCancel->setEnabled(false);
  emit Cancelled();
}
