/*
 * Shows the name, output and separator of a weighing log and keeps the choices in its own widgets.
 * Nothing is written back from here: the caller reads GetOutput() and GetSeparator() while the
 * dialog still exists.
 */
#include "leaders/weighing-log/WeighingLogDlg.h"

#include "leaders/weighing-log/WeighingLogStrings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CWeighingLogDlg::CWeighingLogDlg(const QString& strName, const QStringList& outputs, const QString& strOutput,
                                 const QString& strSeparator, QWidget* pParent)
    : QDialog(pParent), m_pOutput(new QComboBox(this)), m_pSeparator(new QLineEdit(strSeparator, this))
{
  setWindowTitle(WLOG_DIALOG_CAPTION);
  auto* pName = new QLineEdit(strName, this);
  pName->setEnabled(false);
  pName->setWhatsThis(WLOG_WHATSTHIS_NAME);
  m_pOutput->setWhatsThis(WLOG_WHATSTHIS_OUTPUT);
  m_pSeparator->setWhatsThis(WLOG_WHATSTHIS_SEPARATOR);
  QStringList items = outputs;
  // With outputs A and B and a current output C the list becomes C, A, B; otherwise C could not be
  // selected and OK would lose it.
  if (!strOutput.isEmpty() && !items.contains(strOutput))
    items.prepend(strOutput);
  m_pOutput->addItems(items);
  // When strOutput is empty and not listed, indexOf gives -1, which clears the selection addItems
  // made, and GetOutput() returns an empty text.
  m_pOutput->setCurrentIndex(static_cast<int>(items.indexOf(strOutput)));

  auto* pForm = new QFormLayout;
  pForm->addRow(WLOG_LABEL_NAME, pName);
  pForm->addRow(WLOG_LABEL_OUTPUT, m_pOutput);
  pForm->addRow(WLOG_LABEL_SEPARATOR, m_pSeparator);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addLayout(pForm);
  pLayout->addWidget(pButtons);
}

QString CWeighingLogDlg::GetOutput() const
{
  return m_pOutput->currentText();
}

QString CWeighingLogDlg::GetSeparator() const
{
  return m_pSeparator->text();
}
