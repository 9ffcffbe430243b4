/*
 * Lets the user edit a copy of the serial line's values and scan the bus with them. The
 * constructor fills the controls from the copy and only then connects them, and GetValues reads
 * them back over that copy, so whatever a control cannot show or the user mistypes falls back to
 * the stored value. User changes go through MarkModified, which marks both the scale table and the
 * page. The timing choice takes its own path: it is read from the program's settings at the start
 * and written back in OnApply. A scan runs inside a modal progress window.
 */
#include "gui/line/SerialConfigDlg.h"

#include "core/CoreStrings.h"
#include "core/doc/ScaleTable.h"
#include "core/line/LineTiming.h"
#include "core/line/ScaleDetection.h"
#include "gui/app/DesktopPrompt.h"
#include "gui/app/GuiStrings.h"
#include "gui/line/DetectionRunner.h"
#include "gui/line/PortList.h"
#include "gui/line/ProgressDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <memory>

namespace {

// The speed box is filled in this order and GetValues uses its index to look up the rate here, so
// the list and the box must keep the same order and length.
constexpr std::array<quint32, 8> SERIAL_SPEEDS = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
// The highest delay accepted, itself included; ReadMs tests against it and the range message shows
// it.
constexpr quint32 SERIAL_MS_MAX = 4000;

} // namespace

CSerialConfigDlg::CSerialConfigDlg(CScaleTable* pScaleTable, const CSerialPageValues& values,
                                   QWidget* pParent)
    : CPropertyPage(GuiString(IDS_SERIAL_PAGE), pParent), m_pScaleTable(pScaleTable), m_values(values),
      m_pPort(new QComboBox(this)), m_pSpeed(new QComboBox(this)), m_pParity(new QComboBox(this)),
      m_pDataBits(new QLabel(this)), m_pReplyTimeout(new QLineEdit(this)), m_pEolDelay(new QLineEdit(this)),
      m_pGoOnline(new QCheckBox(GuiString(IDS_SERIAL_GO_ONLINE), this)),
      m_pFastTiming(new QCheckBox(GuiString(IDS_SERIAL_FAST_TIMING), this))
{
  m_pPort->setObjectName(QStringLiteral("comboPort"));
  m_pSpeed->setObjectName(QStringLiteral("comboSpeed"));
  m_pParity->setObjectName(QStringLiteral("comboParity"));
  m_pDataBits->setObjectName(QStringLiteral("textDataBits"));
  m_pReplyTimeout->setObjectName(QStringLiteral("editReplyTimeout"));
  m_pEolDelay->setObjectName(QStringLiteral("editEolDelay"));
  m_pGoOnline->setObjectName(QStringLiteral("checkGoOnline"));
  m_pFastTiming->setObjectName(QStringLiteral("checkFastTiming"));
  m_pFastTiming->setChecked(ReadLineTiming() == LINE_TIMING_FAST);
  auto* pDetect = new QPushButton(GuiString(IDS_SERIAL_AUTODETECT), this);
  pDetect->setObjectName(QStringLiteral("buttonAutodetect"));
  m_pPort->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_PORT));
  m_pSpeed->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_SPEED));
  m_pParity->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_PARITY));
  m_pReplyTimeout->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_REPLY_TIMEOUT));
  m_pEolDelay->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_EOL_DELAY));
  m_pGoOnline->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_GO_ONLINE));
  m_pFastTiming->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_FAST_TIMING));
  pDetect->setWhatsThis(GuiString(IDS_WHATSTHIS_SERIAL_AUTODETECT));

  for (quint32 nSpeed : SERIAL_SPEEDS)
    m_pSpeed->addItem(QString::number(nSpeed));
  // The position in the list is the stored parity value: 0 none, 1 odd, 2 even. Reordering the
  // entries would change the meaning of stored set-ups.
  m_pParity->addItems({GuiString(IDS_PARITY_NONE), GuiString(IDS_PARITY_ODD), GuiString(IDS_PARITY_EVEN)});
  m_pPort->setMinimumContentsLength(24);

  auto* pParameters = new QGroupBox(GuiString(IDS_SERIAL_PARAMETERS), this);
  auto* pForm = new QFormLayout(pParameters);
  pForm->addRow(GuiString(IDS_SERIAL_PORT), m_pPort);
  pForm->addRow(GuiString(IDS_SERIAL_SPEED), m_pSpeed);
  pForm->addRow(GuiString(IDS_SERIAL_PARITY), m_pParity);
  pForm->addRow(GuiString(IDS_SERIAL_DATA_BITS), m_pDataBits);
  pForm->addRow(new QLabel(GuiString(IDS_SERIAL_START_BITS), pParameters));
  pForm->addRow(new QLabel(GuiString(IDS_SERIAL_STOP_BITS), pParameters));
  auto* pAdvanced = new QGroupBox(GuiString(IDS_SERIAL_ADVANCED), this);
  auto* pAdvancedForm = new QFormLayout(pAdvanced);
  pAdvancedForm->addRow(GuiString(IDS_SERIAL_REPLY_TIMEOUT), m_pReplyTimeout);
  pAdvancedForm->addRow(GuiString(IDS_SERIAL_EOL_DELAY), m_pEolDelay);
  auto* pLayout = new QVBoxLayout(this);
  pLayout->addWidget(pParameters);
  pLayout->addWidget(pAdvanced);
  pLayout->addWidget(m_pGoOnline);
  pLayout->addWidget(pDetect, 0, Qt::AlignLeft);
  pLayout->addWidget(m_pFastTiming);
  pLayout->addStretch();

  CPortList::Fill(m_pPort, m_values.m_strPortName);
  // A rate that is not in the list gives index -1 and an empty box. With 57600 stored, nothing is
  // selected and GetValues still returns 57600 until the user picks a speed.
  m_pSpeed->setCurrentIndex(m_pSpeed->findText(QString::number(m_values.m_nBaudRate)));
  // A stored parity above 2 has no entry, so the box stays empty and GetValues keeps the stored
  // number.
  m_pParity->setCurrentIndex(m_values.m_nParity <= 2 ? m_values.m_nParity : -1);
  // Reads the parity box, so it has to follow the line that sets it.
  UpdateDataBits();
  m_pReplyTimeout->setText(QString::number(m_values.m_nReplyTimeout));
  m_pEolDelay->setText(QString::number(m_values.m_nEolDelay));
  m_pGoOnline->setChecked(m_values.m_bGoOnline);

  // Only what the user does marks the page; filling it above does not.
  connect(m_pPort, &QComboBox::activated, this, &CSerialConfigDlg::MarkModified);
  connect(m_pSpeed, &QComboBox::activated, this, &CSerialConfigDlg::MarkModified);
  connect(m_pParity, &QComboBox::activated, this, &CSerialConfigDlg::OnParityChosen);
  connect(m_pReplyTimeout, &QLineEdit::textEdited, this, &CSerialConfigDlg::MarkModified);
  connect(m_pEolDelay, &QLineEdit::textEdited, this, &CSerialConfigDlg::MarkModified);
  connect(m_pGoOnline, &QCheckBox::clicked, this, &CSerialConfigDlg::MarkModified);
  connect(pDetect, &QPushButton::clicked, this, &CSerialConfigDlg::OnAutodetect);
  // Not part of the set-up: the document is not marked, only Apply is offered.
  connect(m_pFastTiming, &QCheckBox::clicked, this, [this] { SetModified(true); });
}

// Stores just the timing choice; the line's own values are not written here but are had through
// GetValues.
void CSerialConfigDlg::OnApply()
{
  WriteLineTiming(m_pFastTiming->isChecked() ? LINE_TIMING_FAST : LINE_TIMING_DESCRIBED);
}

// Lists the ports anew while keeping the name now in the edit field, chosen or typed.
void CSerialConfigDlg::SetByIdDir(const QString& strDir)
{
  CPortList::Fill(m_pPort, CPortList::PortName(m_pPort), strDir);
}

// Starts from the values the page was opened with and overwrites only what the controls can
// supply. An index of -1 or a number that ReadMs refuses leaves the opening value: with 500 stored
// and "abc" typed as reply timeout, the result holds 500.
CSerialPageValues CSerialConfigDlg::GetValues() const
{
  CSerialPageValues values = m_values;
  values.m_strPortName = CPortList::PortName(m_pPort);
  if (m_pSpeed->currentIndex() >= 0)
    values.m_nBaudRate = SERIAL_SPEEDS.at(static_cast<size_t>(m_pSpeed->currentIndex()));
  if (m_pParity->currentIndex() >= 0)
    values.m_nParity = static_cast<quint8>(m_pParity->currentIndex());
  ReadMs(m_pReplyTimeout, values.m_nReplyTimeout);
  ReadMs(m_pEolDelay, values.m_nEolDelay);
  values.m_bGoOnline = m_pGoOnline->isChecked();
  return values;
}

// Stops at the first bad field, the EOL delay before the reply timeout, and leaves its text
// selected so that typing replaces it. The number read is thrown away; GetValues reads the fields
// again.
bool CSerialConfigDlg::Validate()
{
  for (QLineEdit* pEdit : {m_pEolDelay, m_pReplyTimeout}) {
    quint32 nMs = 0;
    if (ReadMs(pEdit, nMs))
      continue;
    CDesktopPrompt::Show(this, QMessageBox::Warning, GuiString(IDS_APP_TITLE),
                         GuiString(IDS_RANGE_MESSAGE).arg(0).arg(SERIAL_MS_MAX));
    pEdit->setFocus();
    pEdit->selectAll();
    return false;
  }
  return true;
}

// Writes nMs only on success, which GetValues relies on to keep its earlier value. " 250 " gives
// 250 and "4000" is accepted; "4001", "-1" and an empty field are refused.
bool CSerialConfigDlg::ReadMs(const QLineEdit* pEdit, quint32& nMs)
{
  bool bOk = false;
  const uint nValue = pEdit->text().trimmed().toUInt(&bOk);
  if (!bOk || nValue > SERIAL_MS_MAX)
    return false;
  nMs = nValue;
  return true;
}

void CSerialConfigDlg::MarkModified()
{
  m_pScaleTable->SetModified(1);
  SetModified(true);
}

void CSerialConfigDlg::OnParityChosen()
{
  MarkModified();
  UpdateDataBits();
}

// Parity takes the place of one data bit: none shows 8, odd or even shows 7. An empty parity box,
// index -1, shows 8 as well.
void CSerialConfigDlg::UpdateDataBits()
{
  m_pDataBits->setText(m_pParity->currentIndex() <= 0 ? QStringLiteral("8") : QStringLiteral("7"));
}

// Scans with what the page holds now, applied or not. Validate is not called first, so a delay out
// of range is replaced by the opening value through GetValues.
void CSerialConfigDlg::OnAutodetect()
{
  const CSerialPageValues values = GetValues();
  auto pDetection = std::make_unique<CScaleDetection>(
      values.m_strPortName, values.m_nBaudRate, values.m_nParity, values.m_nReplyTimeout, values.m_nEolDelay);
  // The timing is set before the detection moves into the runner, after which pDetection is empty.
  // It comes from the check box rather than the settings, so a choice not yet applied counts too.
  pDetection->SetTiming(m_pFastTiming->isChecked() ? LINE_TIMING_FAST : LINE_TIMING_DESCRIBED);
  CDetectionRunner runner(std::move(pDetection), m_pScaleTable);
  CProgressDlg progress(this);
  progress.SetTitle(CoreString(IDS_DETECTION_PROGRESS));
  progress.SetText(CoreString(IDS_DEVICES_DETECTED).replace(QLatin1String("%i"), QStringLiteral("0")));
  // The Finished handler writes here by reference; it must outlive exec, as must the runner and
  // the progress window.
  int nFound = 0;
  connect(&runner, &CDetectionRunner::Progress, &progress,
          [&progress](int nPosition, const QString& strText) {
            progress.SetPos(nPosition);
            progress.SetText(strText);
          });
  // This is what ends exec below. Cancel only asks the runner to stop, and the window stays until
  // the runner reports its result.
  connect(&runner, &CDetectionRunner::Finished, &progress, [&progress, &nFound](int nResult) {
    nFound = nResult;
    progress.done(QDialog::Accepted);
  });
  connect(&progress, &CProgressDlg::Cancelled, &runner, &CDetectionRunner::Cancel);
  runner.Start();
  progress.exec();

  // This result is a code and not a count, so it is dealt with before DetectionEnded could pass it
  // on as a number of indicators.
  if (nFound == DETECT_PORT_FAILED) {
    CDesktopPrompt::Show(this, QMessageBox::Critical, GuiString(IDS_APP_TITLE),
                         CoreString(IDS_ERROR_INIT_PORT));
    return;
  }
  // Sent for a count of 0 as well; what follows applies only when something was found.
  emit DetectionEnded(nFound);
  if (nFound == 0)
    return;
  // Setting the box from code does not emit clicked, so the page is marked by the explicit
  // MarkModified call below.
  m_pGoOnline->setChecked(true);
  emit ScalesDetected();
  MarkModified();
  CancelToClose();
}
