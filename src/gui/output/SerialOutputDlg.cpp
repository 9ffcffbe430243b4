/*
 * Edits the port and line parameters of a serial output. The constructor turns each stored value
 * into a list index, and Apply turns the index back, so the two must change together. Configure
 * calls Apply only after OK. A stored value that its list lacks leaves that list without a
 * selection, and Apply then keeps the value.
 */
#include "gui/output/SerialOutputDlg.h"

#include "core/output/SerialOutput.h"
#include "gui/app/GuiStrings.h"
#include "gui/line/PortList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

// The order is that of the speed list: Apply uses the list's index to read this table, so 9600 is
// item 6 in both.
constexpr std::array<quint32, 15> SERIAL_OUTPUT_SPEEDS = {
    110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

// An index outside the items becomes -1, no selection, so a stored value the list cannot show is
// not replaced by the first item.
QComboBox* NewList(const QString& strObjectName, const QStringList& items, int nSelected, QWidget* pParent)
{
  auto* pCombo = new QComboBox(pParent);
  pCombo->setObjectName(strObjectName);
  pCombo->addItems(items);
  pCombo->setCurrentIndex(nSelected >= 0 && nSelected < items.size() ? nSelected : -1);
  return pCombo;
}

} // namespace

CSerialOutputDlg::CSerialOutputDlg(const CSerialOutput& output, QWidget* pParent)
    : QDialog(pParent), m_pPort(new QComboBox(this)), m_pSpeed(nullptr), m_pParity(nullptr),
      m_pDataBits(nullptr), m_pStopBits(nullptr)
{
  setWindowTitle(GuiString(IDS_SERIAL_OUTPUT_PROPERTIES));
  auto* pName = new QLineEdit(output.m_strName, this);
  pName->setObjectName(QStringLiteral("editName"));
  pName->setEnabled(false);
  pName->setWhatsThis(GuiString(IDS_WHATSTHIS_OUTPUT_NAME_SHOWN));
  m_pPort->setObjectName(QStringLiteral("comboPort"));
  m_pPort->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_OUT_PORT));
  m_pPort->setMinimumContentsLength(24);
  // Apply reads the port back through CPortList::PortName rather than from the visible text, so
  // filling and reading both stay with CPortList.
  CPortList::Fill(m_pPort, output.m_strPort);
  QStringList speeds;
  for (quint32 nSpeed : SERIAL_OUTPUT_SPEEDS)
    speeds << QString::number(nSpeed);
  // The speed is looked up by its decimal text; one that is not in the table gives -1 and an empty
  // selection.
  m_pSpeed = NewList(QStringLiteral("comboSpeed"), speeds,
                     static_cast<int>(speeds.indexOf(QString::number(output.m_nBaudRate))), this);
  // The stored parity is the index itself: 0 none, 1 odd, 2 even. Reordering the items would
  // change the meaning of stored values.
  m_pParity = NewList(QStringLiteral("comboParity"),
                      {GuiString(IDS_PARITY_NONE), GuiString(IDS_PARITY_ODD), GuiString(IDS_PARITY_EVEN)},
                      output.m_nParity, this);
  // The list starts at 7 bits, so 8 gives index 1, and a stored 5 gives -2, which NewList turns
  // into no selection.
  m_pDataBits = NewList(QStringLiteral("comboDataBits"), {QStringLiteral("7"), QStringLiteral("8")},
                        output.m_nDataBits - 7, this);
  // The stored value is an index, not a number of bits: 0 is 1 stop bit, 1 is 1.5 and 2 is 2.
  m_pStopBits =
      NewList(QStringLiteral("comboStopBits"),
              {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")}, output.m_nStopBits, this);
  m_pSpeed->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_OUT_SPEED));
  m_pParity->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_OUT_PARITY));
  m_pDataBits->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_OUT_DATA_BITS));
  m_pStopBits->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_OUT_STOP_BITS));
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("buttonOk"));
  pButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("buttonCancel"));

  auto* pParameters = new QGroupBox(GuiString(IDS_SERIAL_PARAMETERS), this);
  auto* pForm = new QFormLayout(pParameters);
  pForm->addRow(GuiString(IDS_SERIAL_PORT), m_pPort);
  pForm->addRow(GuiString(IDS_SERIAL_SPEED), m_pSpeed);
  pForm->addRow(GuiString(IDS_SERIAL_PARITY), m_pParity);
  pForm->addRow(GuiString(IDS_SERIAL_DATA_BITS), m_pDataBits);
  pForm->addRow(GuiString(IDS_STOP_BITS), m_pStopBits);
  auto* pNameForm = new QFormLayout;
  pNameForm->addRow(GuiString(IDS_LABEL_NAME), pName);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addLayout(pNameForm);
  pLayout->addWidget(pParameters);
  pLayout->addWidget(pButtons);
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CSerialOutputDlg::Configure(CSerialOutput& output, QWidget* pParent)
{
  CSerialOutputDlg dialog(output, pParent);
  if (dialog.exec() != QDialog::Accepted)
    return -1;
  dialog.Apply(output);
  return 0;
}

// The port is written each time, the other four only when their list has a selection. This
// reverses the constructor's conversions: data bits index 1 is stored as 7 + 1 = 8.
void CSerialOutputDlg::Apply(CSerialOutput& output) const
{
  output.m_strPort = CPortList::PortName(m_pPort);
  if (m_pSpeed->currentIndex() >= 0)
    output.m_nBaudRate = SERIAL_OUTPUT_SPEEDS.at(static_cast<size_t>(m_pSpeed->currentIndex()));
  if (m_pParity->currentIndex() >= 0)
    output.m_nParity = static_cast<quint8>(m_pParity->currentIndex());
  if (m_pDataBits->currentIndex() >= 0)
    output.m_nDataBits = static_cast<quint8>(7 + m_pDataBits->currentIndex());
  if (m_pStopBits->currentIndex() >= 0)
    output.m_nStopBits = static_cast<quint8>(m_pStopBits->currentIndex());
}
