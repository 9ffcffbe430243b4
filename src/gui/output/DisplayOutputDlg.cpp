/*
 * Edits a display output's title and auto clear flag in a modal dialog. The constructor copies the
 * output's values into the controls, and Configure writes them back only after OK, so Cancel
 * leaves the output as it was.
 */
#include "gui/output/DisplayOutputDlg.h"

#include "core/output/DisplayOutput.h"
#include "gui/app/GuiStrings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CDisplayOutputDlg::CDisplayOutputDlg(const CDisplayOutput& output, QWidget* pParent)
    : QDialog(pParent), m_pTitle(new QLineEdit(output.m_strTitle, this)),
      m_pAutoClear(new QCheckBox(GuiString(IDS_DISPLAY_AUTO_CLEAR), this))
{
  setWindowTitle(GuiString(IDS_DISPLAY_OUTPUT_PROPERTIES));
  auto* pName = new QLineEdit(output.m_strName, this);
  pName->setObjectName(QStringLiteral("editName"));
  // The name is shown for reference only: the field is disabled, has no member and is not read
  // back.
  pName->setEnabled(false);
  pName->setWhatsThis(GuiString(IDS_WHATSTHIS_OUTPUT_NAME_SHOWN));
  m_pTitle->setObjectName(QStringLiteral("editTitle"));
  m_pTitle->setWhatsThis(GuiString(IDS_WHATSTHIS_DISPLAY_TITLE));
  m_pTitle->setMinimumWidth(240);
  m_pAutoClear->setObjectName(QStringLiteral("checkAutoClear"));
  m_pAutoClear->setWhatsThis(GuiString(IDS_WHATSTHIS_DISPLAY_AUTO_CLEAR));
  m_pAutoClear->setChecked(output.m_bAutoClear != 0);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("buttonOk"));
  auto* pForm = new QFormLayout(this);
  pForm->addRow(GuiString(IDS_LABEL_NAME), pName);
  pForm->addRow(GuiString(IDS_DISPLAY_TITLE), m_pTitle);
  pForm->addRow(m_pAutoClear);
  pForm->addRow(pButtons);
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Returns 0 after OK and after Cancel alike, so the result does not tell whether anything changed.
int CDisplayOutputDlg::Configure(CDisplayOutput& output, QWidget* pParent)
{
  CDisplayOutputDlg dialog(output, pParent);
  if (dialog.exec() == QDialog::Accepted) {
    // Goes through SetTitle rather than the member, unlike the flag, which is stored directly as 1
    // or 0.
    output.SetTitle(dialog.m_pTitle->text());
    output.m_bAutoClear = dialog.m_pAutoClear->isChecked() ? 1 : 0;
  }
  return 0;
}
