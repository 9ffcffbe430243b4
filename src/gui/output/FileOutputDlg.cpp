/*
 * Lets the user set the log file of a file output, and open or empty that file from the same
 * dialog. Configure runs one dialog object in a loop and writes the name to the output once
 * CFileOutput::EnsureFile succeeds or the user insists on the name. The name is held twice: in the
 * edit field, which Configure reads after OK, and in m_strFileName, which the Browse, Edit and
 * Clear buttons use. SetFileName sets both, while typing changes the field alone.
 */
#include "gui/output/FileOutputDlg.h"

#include "core/output/FileOutput.h"
#include "gui/app/DesktopPrompt.h"
#include "gui/app/GuiStrings.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

CFileOutputDlg::CFileOutputDlg(const QString& strOutputName, const QString& strFileName, QWidget* pParent)
    : QDialog(pParent), m_strFileName(strFileName), m_pFileName(new QLineEdit(strFileName, this))
{
  setWindowTitle(GuiString(IDS_FILE_OUTPUT_PROPERTIES));
  auto* pName = new QLineEdit(strOutputName, this);
  pName->setObjectName(QStringLiteral("editName"));
  // Disabled because Configure stores only the file name; an output name changed here would be
  // lost.
  pName->setEnabled(false);
  pName->setWhatsThis(GuiString(IDS_WHATSTHIS_OUTPUT_NAME_SHOWN));
  m_pFileName->setObjectName(QStringLiteral("editFileName"));
  m_pFileName->setWhatsThis(GuiString(IDS_WHATSTHIS_FILE_NAME));
  m_pFileName->setMinimumWidth(320);
  auto* pBrowse = new QPushButton(GuiString(IDS_FILE_BROWSE), this);
  pBrowse->setObjectName(QStringLiteral("buttonBrowse"));
  pBrowse->setWhatsThis(GuiString(IDS_WHATSTHIS_FILE_BROWSE));
  auto* pEdit = new QPushButton(GuiString(IDS_FILE_EDIT), this);
  pEdit->setObjectName(QStringLiteral("buttonEditFile"));
  pEdit->setWhatsThis(GuiString(IDS_WHATSTHIS_FILE_EDIT));
  auto* pClear = new QPushButton(GuiString(IDS_FILE_CLEAR), this);
  pClear->setObjectName(QStringLiteral("buttonClearFile"));
  pClear->setWhatsThis(GuiString(IDS_WHATSTHIS_FILE_CLEAR));
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("buttonOk"));
  pButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("buttonCancel"));
  // Push buttons in a QDialog are auto-default, so without this Enter could press the focused one
  // of these three instead of OK.
  for (QPushButton* pButton : {pBrowse, pEdit, pClear})
    pButton->setAutoDefault(false);

  auto* pFileRow = new QHBoxLayout;
  pFileRow->addWidget(m_pFileName, 1);
  pFileRow->addWidget(pBrowse);
  auto* pFileButtons = new QHBoxLayout;
  pFileButtons->addWidget(pEdit);
  pFileButtons->addWidget(pClear);
  pFileButtons->addStretch();
  auto* pForm = new QFormLayout(this);
  pForm->addRow(GuiString(IDS_LABEL_NAME), pName);
  pForm->addRow(GuiString(IDS_FILE_NAME), pFileRow);
  pForm->addRow(pFileButtons);
  pForm->addRow(pButtons);

  connect(pBrowse, &QPushButton::clicked, this, &CFileOutputDlg::OnBrowse);
  connect(pEdit, &QPushButton::clicked, this, &CFileOutputDlg::OnEditFile);
  connect(pClear, &QPushButton::clicked, this, &CFileOutputDlg::OnClearFile);
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The dialog lives outside the loop, so text typed before a Cancel is still there in the next
// round. The result is 0 whenever this returns, and output is untouched until then.
int CFileOutputDlg::Configure(CFileOutput& output, QWidget* pParent)
{
  CFileOutputDlg dialog(output.m_strName, output.m_strFileName, pParent);
  for (;;) {
    if (dialog.exec() != QDialog::Accepted)
      continue;
    const QString strFileName = dialog.GetFileName();
    if (!CFileOutput::EnsureFile(strFileName)) {
      const QMessageBox::StandardButton answer =
          CDesktopPrompt::Show(pParent, QMessageBox::Warning, GuiString(IDS_FILE_ACCESS_ERROR),
                               GuiString(IDS_FILE_CANNOT_CREATE).replace(QLatin1String("%s"), strFileName),
                               QMessageBox::Ok | QMessageBox::Cancel);
      if (answer != QMessageBox::Ok) {
        // Loads the refused name into m_strFileName too, so in the next round the buttons work on
        // the name the user was just warned about.
        dialog.SetFileName(strFileName);
        continue;
      }
    }
    output.m_strFileName = strFileName;
    return 0;
  }
}

QString CFileOutputDlg::GetFileName() const
{
  return m_pFileName->text();
}

void CFileOutputDlg::SetFileName(const QString& strFileName)
{
  m_strFileName = strFileName;
  m_pFileName->setText(strFileName);
}

void CFileOutputDlg::OnBrowse()
{
  QFileDialog dialog(this);
  // AnyFile accepts a name that does not exist yet, although the dialog is an Open one; Configure
  // has the file created after OK.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix(QStringLiteral("log"));
  dialog.setNameFilters(GuiString(IDS_LOG_FILE_FILTER).split(QStringLiteral(";;")));
  dialog.selectFile(m_strFileName);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    SetFileName(dialog.selectedFiles().constFirst());
}

// The path is made absolute first, since a relative name counts from this program's working
// directory. The opener is started directly only when Qt reports that it could not open the file.
void CFileOutputDlg::OnEditFile() const
{
  const QUrl url = QUrl::fromLocalFile(QFileInfo(m_strFileName).absoluteFilePath());
  // The file goes to the program as one argument, never through a shell.
  if (!QDesktopServices::openUrl(url))
    QProcess::startDetached(QStringLiteral("xdg-open"), {url.toLocalFile()});
}

// The question shows the same m_strFileName that is then emptied, so the user sees which file is
// meant even when the field already holds other text.
void CFileOutputDlg::OnClearFile()
{
  if (CDesktopPrompt::Show(this, QMessageBox::Question, GuiString(IDS_APP_TITLE),
                           GuiString(IDS_FILE_CLEAR_QUESTION).replace(QLatin1String("%s"), m_strFileName),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
    CFileOutput::ClearFile(m_strFileName);
}
