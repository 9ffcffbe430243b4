#pragma once

#include <QList>
#include <QString>

class QComboBox;

// The serial ports of this machine, for choosing one: the stable names under /dev/serial/by-id
// first, then /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS* and any other port the system reports, each
// with what the system knows of it.
class CPortList
{
public:
  struct CEntry
  {
    QString m_strPath;
    QString m_strDescription; // e.g. "USB-RS485 adapter"; may be empty
  };

  // The ports in the order above; strByIdDir stands for /dev/serial/by-id (tests give their own).
  static QList<CEntry> List(const QString& strByIdDir = QStringLiteral("/dev/serial/by-id"));
  // Fills an editable combo box with the ports, each shown with its description and giving its path
  // alone to the edit field when chosen, plus strCurrent (a stored name such as "COM1" or a typed
  // URL) when it is not among them; the field shows strCurrent.
  static void Fill(QComboBox* pCombo, const QString& strCurrent,
                   const QString& strByIdDir = QStringLiteral("/dev/serial/by-id"));
  // The port name in the combo box: the edit field's text, trimmed.
  static QString PortName(const QComboBox* pCombo);
};
