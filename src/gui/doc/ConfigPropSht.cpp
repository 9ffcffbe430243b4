/*
 * Gathers four property pages in a tabbed dialog around one document and decides when their
 * changes are applied. The pages report through signals, which enable Apply or swap Cancel for
 * Close, while OK and Apply both go through ApplyPages. The Serial line page's values reach the
 * caller only through Run, after OK.
 */
#include "gui/doc/ConfigPropSht.h"

#include "core/doc/DocDialogs.h"
#include "core/doc/WevoDoc.h"
#include "gui/app/GuiStrings.h"
#include "gui/doc/ScaleConfigDlg.h"
#include "gui/line/SerialConfigDlg.h"
#include "gui/measure/MeasConfigDlg.h"
#include "gui/output/OutputConfigDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The member order matters: m_pApply is looked up in m_pButtons, which must be initialised before
// it. The pages start without a parent and pass to the tab widget in AddPage.
CConfigPropSht::CConfigPropSht(CWevoDoc* pDoc, const CSerialPageValues& values, QWidget* pParent)
    : QDialog(pParent), m_pTabs(new QTabWidget(this)),
      m_pButtons(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this)),
      m_pApply(m_pButtons->button(QDialogButtonBox::Apply)),
      m_pSerialPage(new CSerialConfigDlg(&pDoc->GetScaleTable(), values)),
      m_pScalePage(new CScaleConfigDlg(pDoc)), m_pOutputPage(new COutputConfigDlg(&pDoc->GetOutputs())),
      m_pMeasPage(new CMeasConfigDlg(&pDoc->GetMeasurements(), &pDoc->GetLeaders()))
{
  setWindowTitle(GuiString(IDS_SETTINGS));
  m_pTabs->setObjectName(QStringLiteral("tabs"));
  m_pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("buttonOk"));
  m_pButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("buttonCancel"));
  m_pApply->setObjectName(QStringLiteral("buttonApply"));
  // This order is the tab order and the order of validation. It also makes Scales index 1, which
  // the connection below relies on.
  for (CPropertyPage* pPage :
       {static_cast<CPropertyPage*>(m_pSerialPage), static_cast<CPropertyPage*>(m_pScalePage),
        static_cast<CPropertyPage*>(m_pOutputPage), static_cast<CPropertyPage*>(m_pMeasPage)})
    AddPage(pPage);
  connect(m_pSerialPage, &CSerialConfigDlg::ScalesDetected, this, [this] { SetActivePage(1); });
  // The scan has changed the document's records already, whatever the sheet ends with.
  connect(m_pSerialPage, &CSerialConfigDlg::DetectionEnded, pDoc, &CWevoDoc::NoteDetection);

  auto* pLayout = new QVBoxLayout(this);
  pLayout->addWidget(m_pTabs);
  pLayout->addWidget(m_pButtons);
  connect(m_pButtons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &CConfigPropSht::OnOk);
  connect(m_pApply, &QPushButton::clicked, this, [this] { ApplyPages(false); });
  // Close, which may replace Cancel later, has the reject role too, so this connection serves both
  // buttons.
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  UpdateApply();
}

bool CConfigPropSht::Run(CWevoDoc* pDoc, CSerialPageValues& values, QWidget* pParent)
{
  CConfigPropSht sheet(pDoc, values, pParent);
  if (sheet.exec() != QDialog::Accepted)
    return false;
  values = sheet.GetSerialValues();
  return true;
}

CSerialPageValues CConfigPropSht::GetSerialValues() const
{
  return m_pSerialPage->GetValues();
}

void CConfigPropSht::SetActivePage(int nIndex)
{
  m_pTabs->setCurrentIndex(nIndex);
}

void CConfigPropSht::CancelToClose()
{
  // A second call finds no Cancel button and changes nothing, so pages may ask for this after each
  // change.
  QPushButton* pCancel = m_pButtons->button(QDialogButtonBox::Cancel);
  if (!pCancel)
    return;
  // removeButton only takes the button out of the box, so it is deleted here.
  m_pButtons->removeButton(pCancel);
  delete pCancel;
  m_pButtons->addButton(QDialogButtonBox::Close)->setObjectName(QStringLiteral("buttonClose"));
}

void CConfigPropSht::AddPage(CPropertyPage* pPage)
{
  m_pages << pPage;
  m_pTabs->addTab(pPage, pPage->GetCaption());
  connect(pPage, &CPropertyPage::ModifiedChanged, this, &CConfigPropSht::UpdateApply);
  connect(pPage, &CPropertyPage::CancelToCloseWanted, this, &CConfigPropSht::CancelToClose);
}

bool CConfigPropSht::ApplyPages(bool bAll)
{
  // All pages are validated before one is applied: if the first page passes and the last refuses,
  // neither is applied. With bAll, unmodified pages take part as well.
  for (CPropertyPage* pPage : std::as_const(m_pages)) {
    if (!bAll && !pPage->IsModified())
      continue;
    if (!pPage->Validate()) {
      m_pTabs->setCurrentWidget(pPage);
      return false;
    }
  }
  for (CPropertyPage* pPage : std::as_const(m_pages)) {
    if (bAll || pPage->IsModified()) {
      pPage->OnApply();
      // Cleared after OnApply, so a modified mark set while applying goes too.
      pPage->SetModified(false);
    }
  }
  return true;
}

void CConfigPropSht::OnOk()
{
  if (ApplyPages(true))
    accept();
}

void CConfigPropSht::UpdateApply()
{
  bool bModified = false;
  for (const CPropertyPage* pPage : std::as_const(m_pages))
    bModified = bModified || pPage->IsModified();
  m_pApply->setEnabled(bModified);
}
