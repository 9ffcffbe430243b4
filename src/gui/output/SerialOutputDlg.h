#pragma once

#include <QDialog>

class CSerialOutput;
class QComboBox;

// "Serial line output properties": port, speed, parity, data bits and stop bits of a serial
// output.
class CSerialOutputDlg : public QDialog
{
  Q_OBJECT

public:
  CSerialOutputDlg(const CSerialOutput& output, QWidget* pParent = nullptr);

  // The output's Configure: after OK the five values (a list without a selection keeps its value)
  // and 0; -1 after Cancel with nothing changed.
  static int Configure(CSerialOutput& output, QWidget* pParent);
  // Writes the dialog's values into output.
  void Apply(CSerialOutput& output) const;

private:
  QComboBox* m_pPort;
  QComboBox* m_pSpeed;
  QComboBox* m_pParity;
  QComboBox* m_pDataBits;
  QComboBox* m_pStopBits;
};
