#pragma once

#include <QDialog>

class CPrinterOutput;
class QComboBox;

// "Printer output properties": the printer by name, from the print system's printers (the
// default one marked) or typed, or chosen in Qt's print dialog.
class CPrinterOutputDlg : public QDialog
{
  Q_OBJECT

public:
  CPrinterOutputDlg(const CPrinterOutput& output, QWidget* pParent = nullptr);

  // The output's Configure: after OK the printer name; 0.
  static int Configure(CPrinterOutput& output, QWidget* pParent);

  QString GetPrinterName() const;

private:
  void OnSelect();

  QComboBox* m_pPrinter;
};
