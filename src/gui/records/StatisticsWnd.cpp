/*
 * Keeps one statistics window for each open document and ties its controls to a CStatisticsModel.
 * A change of indicator, lot or range runs through ApplySelection into the model's SetSelection;
 * the model's Changed signal leads back to OnChanged, which redraws the charts, the figures and
 * the status line. While the window is shown, a timer has the model look for new rows, which reach
 * the screen by the same signal. The combo boxes are refilled by code as well as changed by the
 * user, so m_bFilling is raised during a refill to keep half-filled boxes from setting off a
 * query.
 */
#include "gui/records/StatisticsWnd.h"

#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "gui/app/DesktopPrompt.h"
#include "gui/app/GuiStrings.h"
#include "gui/records/HistogramChart.h"
#include "gui/records/LotReport.h"
#include "gui/records/StatisticsFigures.h"
#include "gui/records/StatisticsModel.h"
#include "gui/records/TrendChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The one window of each open document.
QHash<CWevoDoc*, QPointer<CStatisticsWnd>>& Windows()
{
  static QHash<CWevoDoc*, QPointer<CStatisticsWnd>> windows;
  return windows;
}

} // namespace

// Looks the window up by its document and makes it only when the entry is null, which is also what
// a first lookup inserts. pWnd refers into the hash itself, so nothing may be added to or removed
// from Windows() while it is in use.
CStatisticsWnd* CStatisticsWnd::ShowFor(CWevoDoc* pDoc, int nAddress, QWidget* pParent)
{
  QPointer<CStatisticsWnd>& pWnd = Windows()[pDoc];
  if (!pWnd) {
    pWnd = new CStatisticsWnd(pDoc, pParent);
    // The window does not outlive its document by more than a turn of the event loop. By then
    // m_pDoc points to a destroyed object, so the destructor may use it as a key but must not call
    // it.
    connect(pDoc, &QObject::destroyed, pWnd, &QObject::deleteLater);
  }
  // Filled on every call, not just for a new window, so that indicators configured since the last
  // time are listed.
  pWnd->FillAddresses();
  // With nAddress 0 a window that already shows an indicator keeps it. A new model's address is
  // -1, so the first call still goes through SelectAddress, which then takes the first entry.
  if (nAddress > 0 || pWnd->m_pModel->GetAddress() <= 0)
    pWnd->SelectAddress(nAddress);
  pWnd->show();
  pWnd->raise();
  pWnd->activateWindow();
  return pWnd;
}

// The widgets, the model and the timer all have the window as parent and are deleted with it. The
// signals are connected last, after the controls have their first values, so building the window
// queries nothing.
CStatisticsWnd::CStatisticsWnd(CWevoDoc* pDoc, QWidget* pParent)
    : QWidget(pParent, Qt::Window), m_pDoc(pDoc), m_pModel(new CStatisticsModel(pDoc, this)),
      m_pAddress(new QComboBox(this)), m_pLot(new QComboBox(this)), m_pRange(new QCheckBox(this)),
      m_pFrom(new QDateTimeEdit(this)), m_pTo(new QDateTimeEdit(this)), m_pStatus(new QLabel(this)),
      m_pTrend(new CTrendChart(this)), m_pHistogram(new CHistogramChart(this)),
      m_pFigures(new CStatisticsFigures(this)), m_pTimer(new QTimer(this))
{
  setObjectName(QStringLiteral("statisticsWindow"));
  // Closing just hides the window, so its selection is still there when ShowFor brings it back.
  setAttribute(Qt::WA_DeleteOnClose, false);
  m_pAddress->setObjectName(QStringLiteral("comboIndicator"));
  m_pLot->setObjectName(QStringLiteral("comboLot"));
  m_pRange->setObjectName(QStringLiteral("checkRange"));
  m_pRange->setText(GuiString(IDS_STATS_RANGE_CHECK));
  m_pFrom->setObjectName(QStringLiteral("editFrom"));
  m_pTo->setObjectName(QStringLiteral("editTo"));
  m_pStatus->setObjectName(QStringLiteral("labelStatus"));
  m_pAddress->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_INDICATOR));
  m_pLot->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_LOT));
  m_pRange->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_RANGE));
  m_pFrom->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_FROM));
  m_pTo->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_TO));
  m_pTrend->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_TREND));
  m_pHistogram->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_HISTOGRAM));
  m_pFigures->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_FIGURES));
  m_pStatus->setWordWrap(true);
  for (QDateTimeEdit* pEdit : {m_pFrom, m_pTo}) {
    pEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    pEdit->setCalendarPopup(true);
    pEdit->setEnabled(false);
  }
  // The first range is the whole of today, as the upper bound is exclusive: opened on 14 May, it
  // runs from 14 May 00:00 to 15 May 00:00.
  m_pFrom->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
  m_pTo->setDateTime(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
  m_pLot->setMinimumContentsLength(12);
  m_pAddress->setMinimumContentsLength(16);

  auto* pNewLot = new QPushButton(GuiString(IDS_STATS_NEW_LOT), this);
  pNewLot->setObjectName(QStringLiteral("buttonNewLot"));
  pNewLot->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_NEW_LOT));
  auto* pCsv = new QPushButton(GuiString(IDS_STATS_EXPORT_CSV), this);
  pCsv->setObjectName(QStringLiteral("buttonCsv"));
  pCsv->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_CSV));
  auto* pPdf = new QPushButton(GuiString(IDS_STATS_EXPORT_PDF), this);
  pPdf->setObjectName(QStringLiteral("buttonPdf"));
  pPdf->setWhatsThis(GuiString(IDS_WHATSTHIS_STATS_PDF));

  auto* pTop = new QHBoxLayout;
  auto* pIndicatorLabel = new QLabel(GuiString(IDS_STATS_INDICATOR_LABEL), this);
  pIndicatorLabel->setBuddy(m_pAddress);
  auto* pLotLabel = new QLabel(GuiString(IDS_STATS_LOT_LABEL), this);
  pLotLabel->setBuddy(m_pLot);
  pTop->addWidget(pIndicatorLabel);
  pTop->addWidget(m_pAddress);
  pTop->addSpacing(12);
  pTop->addWidget(pLotLabel);
  pTop->addWidget(m_pLot);
  pTop->addWidget(pNewLot);
  pTop->addSpacing(12);
  pTop->addWidget(m_pRange);
  pTop->addWidget(m_pFrom);
  pTop->addWidget(new QLabel(QStringLiteral("\u2013"), this));
  pTop->addWidget(m_pTo);
  pTop->addStretch();
  pTop->addWidget(pCsv);
  pTop->addWidget(pPdf);

  auto* pCharts = new QSplitter(Qt::Vertical, this);
  pCharts->addWidget(m_pTrend);
  pCharts->addWidget(m_pHistogram);
  // Spare height is shared 3 to 2 between the trend and the histogram.
  pCharts->setStretchFactor(0, 3);
  pCharts->setStretchFactor(1, 2);
  auto* pMiddle = new QHBoxLayout;
  pMiddle->addWidget(pCharts, 1);
  auto* pSide = new QVBoxLayout;
  pSide->addWidget(m_pFigures);
  pSide->addStretch();
  pMiddle->addLayout(pSide);

  auto* pLayout = new QVBoxLayout(this);
  pLayout->addLayout(pTop);
  pLayout->addLayout(pMiddle, 1);
  pLayout->addWidget(m_pStatus);
  resize(1100, 720);

  // The lots depend on the indicator, so they are refilled before the selection is applied.
  // FillLots holds back the lot box's own signal, which leaves one query for the change instead of
  // two.
  connect(m_pAddress, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_bFilling) {
      FillLots();
      ApplySelection();
    }
  });
  connect(m_pLot, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_bFilling)
      ApplySelection();
  });
  // Switching the range on or off applies at once, since it decides whether the two times count at
  // all.
  connect(m_pRange, &QCheckBox::toggled, this, [this](bool bOn) {
    m_pFrom->setEnabled(bOn);
    m_pTo->setEnabled(bOn);
    ApplySelection();
  });
  connect(m_pFrom, &QDateTimeEdit::dateTimeChanged, this, &CStatisticsWnd::ApplySelection);
  connect(m_pTo, &QDateTimeEdit::dateTimeChanged, this, &CStatisticsWnd::ApplySelection);
  connect(pNewLot, &QPushButton::clicked, this, &CStatisticsWnd::OnNewLot);
  connect(pCsv, &QPushButton::clicked, this, &CStatisticsWnd::OnExportCsv);
  connect(pPdf, &QPushButton::clicked, this, &CStatisticsWnd::OnExportPdf);
  connect(m_pModel, &CStatisticsModel::Changed, this, &CStatisticsWnd::OnChanged);
  // The result of Refresh is dropped here; the window learns of new rows through Changed. The
  // timer itself is started by showEvent.
  connect(m_pTimer, &QTimer::timeout, m_pModel, &CStatisticsModel::Refresh);
  m_pTimer->setInterval(STATS_REFRESH_MS);
}

CStatisticsWnd::~CStatisticsWnd()
{
  // Takes the entry out so that a later document at the same address in memory does not find it.
  Windows().remove(m_pDoc);
}

void CStatisticsWnd::showEvent(QShowEvent* pEvent)
{
  // The first look for new rows comes one full interval after the window is shown, not at once.
  m_pTimer->start();
  QWidget::showEvent(pEvent);
}

void CStatisticsWnd::hideEvent(QHideEvent* pEvent)
{
  // A hidden window asks the database nothing; the rows it missed are picked up by the first
  // Refresh after it is shown again.
  m_pTimer->stop();
  QWidget::hideEvent(pEvent);
}

// Rebuilds the list of configured indicators and goes back to the one chosen before, or to the
// first when that one is no longer listed. An empty box gives 0 as its data, which matches no
// entry and so also ends at the first.
void CStatisticsWnd::FillAddresses()
{
  const int nCurrent = m_pAddress->currentData().toInt();
  m_bFilling = true;
  m_pAddress->clear();
  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress) {
    const CScale* pScale = m_pDoc->GetScale(nAddress);
    // Each entry carries its address as data, and the code goes by that rather than by the text.
    // Address 5 named "Dock" reads "05 Dock".
    if (pScale && (pScale->m_nFlags & SCALE_CONFIGURED))
      m_pAddress->addItem(
          QStringLiteral("%1 %2").arg(nAddress, 2, 10, QLatin1Char('0')).arg(pScale->m_strName), nAddress);
  }
  const int nIndex = m_pAddress->findData(nCurrent);
  m_pAddress->setCurrentIndex(nIndex >= 0 ? nIndex : 0);
  m_bFilling = false;
  // Set on each filling, so the caption follows a document that has been given another path.
  setWindowTitle(GuiString(IDS_STATS_CAPTION).arg(QFileInfo(m_pDoc->GetPathName()).fileName()));
}

// Selects quietly and then does the work of the change handler itself, because the box sends no
// signal when the index stays the same. An address that is not listed falls back to the first
// entry.
void CStatisticsWnd::SelectAddress(int nAddress)
{
  const int nIndex = nAddress > 0 ? m_pAddress->findData(nAddress) : 0;
  m_bFilling = true;
  m_pAddress->setCurrentIndex(nIndex >= 0 ? nIndex : 0);
  m_bFilling = false;
  FillLots();
  ApplySelection();
}

void CStatisticsWnd::FillLots()
{
  m_bFilling = true;
  // Must be read before the box is cleared. An empty box and the entry for all lots both give an
  // invalid value, and then the model's current lot is chosen below.
  const QVariant current = m_pLot->currentData();
  m_pLot->clear();
  // All lots is marked by an invalid value, because an empty text already stands for the rows
  // without a lot.
  m_pLot->addItem(GuiString(IDS_STATS_ALL_LOTS), QVariant());
  QStringList lots = m_pModel->GetLots(m_pAddress->currentData().toInt());
  const QString strCurrentLot = m_pModel->GetCurrentLot();
  // A lot just started may have no rows yet and would be missing from the database's list.
  if (!lots.contains(strCurrentLot))
    lots << strCurrentLot;
  for (const QString& strLot : lots)
    m_pLot->addItem(strLot.isEmpty() ? GuiString(IDS_STATS_NO_LOT) : strLot, strLot);
  // The lot new records get is shown unless another was chosen.
  const int nIndex = m_pLot->findData(current.isValid() ? current : QVariant(strCurrentLot));
  m_pLot->setCurrentIndex(nIndex >= 0 ? nIndex : 0);
  m_bFilling = false;
}

// Turns the controls into the model's terms: an invalid lot becomes a null text, and an unchecked
// range becomes -1 for both bounds. The times are entered as local time and handed over as UTC; in
// a zone two hours ahead, 00:00 goes out as 22:00 of the day before.
void CStatisticsWnd::ApplySelection()
{
  const QVariant lot = m_pLot->currentData();
  const bool bRange = m_pRange->isChecked();
  m_pModel->SetSelection(m_pAddress->currentData().toInt(), lot.isValid() ? lot.toString() : QString(),
                         bRange ? m_pFrom->dateTime().toMSecsSinceEpoch() : -1,
                         bRange ? m_pTo->dateTime().toMSecsSinceEpoch() : -1);
}

void CStatisticsWnd::OnChanged()
{
  m_pTrend->Update(*m_pModel);
  m_pHistogram->Update(*m_pModel);
  m_pFigures->Update(*m_pModel);
  QString strStatus;
  // The first case that holds wins: no Records measurement, then the model's error, then the
  // database and current lot. The database goes through Shown because its URL may carry a
  // password. Both texts are given to one arg call, so a "%2" within a path is not taken for a
  // place to fill.
  if (!m_pModel->GetRecords())
    strStatus = GuiString(IDS_STATS_NO_RECORDS_LEADER);
  else if (!m_pModel->GetError().isEmpty())
    strStatus = m_pModel->GetError();
  else
    strStatus = GuiString(IDS_STATS_STATUS)
                    .arg(CRecordDatabase::Shown(m_pModel->GetDatabase()), m_pModel->GetCurrentLot().isEmpty()
                                                                              ? GuiString(IDS_STATS_NO_LOT)
                                                                              : m_pModel->GetCurrentLot());
  m_pStatus->setText(strStatus);
}

QString CStatisticsWnd::GetIndicatorText() const
{
  return m_pAddress->currentText();
}

bool CStatisticsWnd::StartLot(const QString& strLot)
{
  // The model goes first; if it refuses, the controls stay as they are.
  if (!m_pModel->StartLot(strLot))
    return false;
  FillLots();
  // FillLots would go back to the lot chosen before, so the new one is selected here.
  const int nIndex = m_pLot->findData(strLot);
  m_pLot->setCurrentIndex(nIndex >= 0 ? nIndex : 0);
  // Needed for a lot that was already selected, as the box then sends no signal.
  ApplySelection();
  return true;
}

void CStatisticsWnd::OnNewLot()
{
  // Checked before asking, so that nobody types a name that cannot be used.
  if (!m_pModel->GetRecords()) {
    CDesktopPrompt::Show(this, QMessageBox::Information, windowTitle(),
                         GuiString(IDS_STATS_NO_RECORDS_LEADER));
    return;
  }
  bool bOk = false;
  const QString strLot =
      QInputDialog::getText(this, GuiString(IDS_STATS_NEW_LOT_CAPTION), GuiString(IDS_STATS_NEW_LOT_PROMPT),
                            QLineEdit::Normal, m_pModel->GetCurrentLot(), &bOk);
  // bOk tells a cancelled prompt from an empty answer; the empty answer is accepted and starts
  // rows without a lot.
  if (bOk)
    StartLot(strLot.trimmed());
}

bool CStatisticsWnd::ExportCsv(const QString& strPath, QString& strError) const
{
  return m_pModel->ExportCsv(strPath, strError);
}

// Hands over the live chart widgets, so the report shows the trend and histogram as they stand in
// the window.
bool CStatisticsWnd::ExportPdf(const QString& strPath, QString& strError) const
{
  return CLotReport::Write(strPath, *m_pModel, GetIndicatorText(), m_pTrend, m_pHistogram, strError);
}

void CStatisticsWnd::OnExportCsv()
{
  const QString strPath = QFileDialog::getSaveFileName(this, GuiString(IDS_STATS_EXPORT_CSV), QString(),
                                                       GuiString(IDS_STATS_CSV_FILTER));
  QString strError;
  // An empty path means the dialog was cancelled, and then nothing is written or reported.
  if (!strPath.isEmpty() && !ExportCsv(strPath, strError))
    CDesktopPrompt::Show(this, QMessageBox::Warning, windowTitle(), strError);
}

void CStatisticsWnd::OnExportPdf()
{
  const QString strPath = QFileDialog::getSaveFileName(this, GuiString(IDS_STATS_EXPORT_PDF), QString(),
                                                       GuiString(IDS_STATS_PDF_FILTER));
  QString strError;
  if (!strPath.isEmpty() && !ExportPdf(strPath, strError))
    CDesktopPrompt::Show(this, QMessageBox::Warning, windowTitle(), strError);
}
