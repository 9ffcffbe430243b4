#pragma once

#include "core/doc/DocDialogs.h"
#include "gui/doc/PropertyPage.h"

class CScaleTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The "Serial line" page: port, speed, parity, reply timeout, EOL delay and "Go on-line", on copies
// of the line's values, and "Autodetect scales", which scans the bus with the page's settings and
// configures the records of the indicators that answer. "Fast timing" is this computer's choice
// ("Line/Timing" in the program's settings), kept when the page is applied.
class CSerialConfigDlg : public CPropertyPage
{
  Q_OBJECT

public:
  CSerialConfigDlg(CScaleTable* pScaleTable, const CSerialPageValues& values, QWidget* pParent = nullptr);

  // The values as the controls hold them; a refused or missing entry keeps the value it had.
  CSerialPageValues GetValues() const;
  // Refuses a reply timeout or EOL delay outside 0..4000 with the range message.
  bool Validate() override;
  // Keeps the timing choice, a setting of this computer rather than of the set-up.
  void OnApply() override;
  // The directory the port list takes the stable names from; tests give their own.
  void SetByIdDir(const QString& strDir);

signals:
  // A scan has ended, cancelled or not, and found nFound indicators, whose records it has set.
  void DetectionEnded(int nFound);
  // A scan found indicators: the sheet shows the Scales page.
  void ScalesDetected();

private:
  void MarkModified();
  void OnParityChosen();
  void OnAutodetect();
  void UpdateDataBits();
  // The number in pEdit if it lies in 0..4000.
  static bool ReadMs(const QLineEdit* pEdit, quint32& nMs);

  CScaleTable* m_pScaleTable;
  CSerialPageValues m_values;
  QComboBox* m_pPort;
  QComboBox* m_pSpeed;
  QComboBox* m_pParity;
  QLabel* m_pDataBits;
  QLineEdit* m_pReplyTimeout;
  QLineEdit* m_pEolDelay;
  QCheckBox* m_pGoOnline;
  QCheckBox* m_pFastTiming;
};
