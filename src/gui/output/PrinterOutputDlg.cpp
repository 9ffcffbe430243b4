/*
 * Edits the printer name of a printer output. The combo box shows the known printers, but its edit
 * text is the real value: picking from the list, typing and the print dialog all end there, and
 * GetPrinterName reads it. Each list item keeps the plain name as its data, because its visible
 * text may carry the default mark.
 */
#include "gui/output/PrinterOutputDlg.h"

#include "core/output/PrinterOutput.h"
#include "gui/app/GuiStrings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

CPrinterOutputDlg::CPrinterOutputDlg(const CPrinterOutput& output, QWidget* pParent)
    : QDialog(pParent), m_pPrinter(new QComboBox(this))
{
  setWindowTitle(GuiString(IDS_PRINTER_OUTPUT_PROPERTIES));
  auto* pName = new QLineEdit(output.m_strName, this);
  pName->setObjectName(QStringLiteral("editName"));
  pName->setEnabled(false);
  pName->setWhatsThis(GuiString(IDS_WHATSTHIS_OUTPUT_NAME_SHOWN));
  m_pPrinter->setObjectName(QStringLiteral("comboPrinter"));
  m_pPrinter->setWhatsThis(GuiString(IDS_WHATSTHIS_PRINTER_NAME));
  m_pPrinter->setEditable(true);
  // Enter on a typed name must not add it to the list, as such an item would have no name in its
  // data.
  m_pPrinter->setInsertPolicy(QComboBox::NoInsert);
  m_pPrinter->setMinimumContentsLength(24);
  const QString strDefault = QPrinterInfo::defaultPrinterName();
  for (const QString& strPrinter : CPrinterOutput::GetPrinterNames())
    m_pPrinter->addItem(
        strPrinter == strDefault ? GuiString(IDS_PRINTER_DEFAULT).arg(strPrinter) : strPrinter, strPrinter);
  // The field holds the printer's name alone, whatever the list shows beside it.
  connect(m_pPrinter, &QComboBox::activated, this,
          [this](int nIndex) { m_pPrinter->setEditText(m_pPrinter->itemData(nIndex).toString()); });
  // The order matters: selecting the default printer's item puts its marked text into the field,
  // and setEditText then replaces that with the plain name. A stored printer that is not in the
  // list gives index -1, yet its name is still shown.
  m_pPrinter->setCurrentIndex(m_pPrinter->findData(output.m_strPrinterName));
  m_pPrinter->setEditText(output.m_strPrinterName);
  auto* pSelect = new QPushButton(GuiString(IDS_PRINTER_SELECT), this);
  pSelect->setObjectName(QStringLiteral("buttonSelect"));
  pSelect->setWhatsThis(GuiString(IDS_WHATSTHIS_PRINTER_SELECT));
  pSelect->setAutoDefault(false);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("buttonOk"));

  auto* pPrinterRow = new QHBoxLayout;
  pPrinterRow->addWidget(m_pPrinter, 1);
  pPrinterRow->addWidget(pSelect);
  auto* pForm = new QFormLayout(this);
  pForm->addRow(GuiString(IDS_LABEL_NAME), pName);
  pForm->addRow(GuiString(IDS_PRINTER_NAME), pPrinterRow);
  pForm->addRow(pButtons);
  connect(pSelect, &QPushButton::clicked, this, &CPrinterOutputDlg::OnSelect);
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Cancel leaves output as it was and also returns 0, so the result does not tell the two apart.
int CPrinterOutputDlg::Configure(CPrinterOutput& output, QWidget* pParent)
{
  CPrinterOutputDlg dialog(output, pParent);
  if (dialog.exec() == QDialog::Accepted)
    output.m_strPrinterName = dialog.GetPrinterName();
  return 0;
}

QString CPrinterOutputDlg::GetPrinterName() const
{
  return m_pPrinter->currentText().trimmed();
}

// Starts from the printer named in the field, or from QPrinter's own choice when the field is
// empty. Only the name is taken back; other settings made in the print dialog end with the local
// QPrinter.
void CPrinterOutputDlg::OnSelect()
{
  QPrinter printer;
  if (!GetPrinterName().isEmpty())
    printer.setPrinterName(GetPrinterName());
  QPrintDialog dialog(&printer, this);
  // Clears the options QPrintDialog has on by default, such as page range and print to file.
  dialog.setOptions({});
  if (dialog.exec() == QDialog::Accepted)
    m_pPrinter->setEditText(printer.printerName());
}
