/*
 * Edits an indicator's settings and gives them back only once OK is accepted. The constructor
 * keeps the passed values in members and fills the widgets from them, accept copies the widgets
 * into the members, and the getters read the members. After Cancel the getters therefore still
 * return what was passed in.
 */
#include "gui/doc/ScalePropDlg.h"

#include "gui/app/GuiStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>

namespace {

// The entry at index i is labelled by string id IDS_REFRESH_250MS + i, so the rates and those ids
// must keep the same order: 2000 at index 3 takes IDS_REFRESH_250MS + 3.
constexpr std::array<quint32, 7> SCALE_REFRESH_RATES = {250, 500, 1000, 2000, 5000, 10000, 30000};

} // namespace

CScalePropDlg::CScalePropDlg(const QStringList& addresses, int nAddress, const QString& strName,
                             quint32 nRefreshMs, bool bShowDisplay, QWidget* pParent)
    : QDialog(pParent), m_nAddress(nAddress), m_strName(strName), m_nRefreshMs(nRefreshMs),
      m_bShowDisplay(bShowDisplay), m_pAddress(new QComboBox(this)), m_pName(new QLineEdit(strName, this)),
      m_pRefresh(new QListWidget(this)), m_pShowDisplay(new QCheckBox(GuiString(IDS_SHOW_DISPLAY), this)),
      m_pOk(nullptr)
{
  setWindowTitle(GuiString(IDS_SCALE_PROPERTIES));
  m_pAddress->setObjectName(QStringLiteral("comboAddress"));
  m_pName->setObjectName(QStringLiteral("editName"));
  m_pRefresh->setObjectName(QStringLiteral("listRefresh"));
  m_pShowDisplay->setObjectName(QStringLiteral("checkShowDisplay"));
  m_pAddress->setWhatsThis(GuiString(IDS_WHATSTHIS_SCALE_ADDRESS));
  m_pName->setWhatsThis(GuiString(IDS_WHATSTHIS_SCALE_NAME));
  m_pRefresh->setWhatsThis(GuiString(IDS_WHATSTHIS_SCALE_REFRESH));
  m_pShowDisplay->setWhatsThis(GuiString(IDS_WHATSTHIS_SCALE_SHOW_DISPLAY));
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_pOk = pButtons->button(QDialogButtonBox::Ok);
  m_pOk->setObjectName(QStringLiteral("buttonOk"));

  m_pAddress->addItems(addresses);
  // findText compares whole texts, so address 7 is looked up as "07". An address that is not
  // offered gives -1, which leaves the box without a current entry and OK disabled.
  m_pAddress->setCurrentIndex(m_pAddress->findText(FormatAddress(nAddress)));
  for (size_t i = 0; i < SCALE_REFRESH_RATES.size(); ++i) {
    auto* pItem = new QListWidgetItem(GuiString(IDS_REFRESH_250MS + static_cast<int>(i)), m_pRefresh);
    pItem->setData(Qt::UserRole, SCALE_REFRESH_RATES.at(i));
    if (SCALE_REFRESH_RATES.at(i) == nRefreshMs)
      m_pRefresh->setCurrentItem(pItem);
  }
  m_pShowDisplay->setChecked(bShowDisplay);

  auto* pForm = new QFormLayout(this);
  pForm->addRow(GuiString(IDS_LABEL_ADDRESS), m_pAddress);
  pForm->addRow(GuiString(IDS_LABEL_NAME), m_pName);
  pForm->addRow(GuiString(IDS_LABEL_REFRESH), m_pRefresh);
  pForm->addRow(m_pShowDisplay);
  pForm->addRow(pButtons);
  m_pRefresh->setMaximumHeight(m_pRefresh->sizeHintForRow(0) * 8);

  connect(m_pAddress, &QComboBox::currentIndexChanged, this, &CScalePropDlg::UpdateOk);
  connect(pButtons, &QDialogButtonBox::accepted, this, &CScalePropDlg::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &CScalePropDlg::reject);
  m_pAddress->setFocus();
  // The address was chosen before the signal was connected, so the first state of OK is worked out
  // here.
  UpdateOk();
}

QString CScalePropDlg::FormatAddress(int nAddress)
{
  return QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0'));
}

void CScalePropDlg::accept()
{
  bool bOk = false;
  const int nAddress = m_pAddress->currentText().toInt(&bOk);
  // Checked before a member is written: a refused address leaves the dialog open and the old
  // values whole.
  if (!bOk || nAddress < 1 || nAddress > 99)
    return;
  m_strName = m_pName->text();
  m_bShowDisplay = m_pShowDisplay->isChecked();
  m_nAddress = nAddress;
  // A list can make a row current without selecting it, as when it takes the focus. Asking for the
  // selection too keeps a rate outside the list from being overwritten by a row the user never
  // chose.
  if (const QListWidgetItem* pItem = m_pRefresh->currentItem(); pItem && pItem->isSelected())
    m_nRefreshMs = pItem->data(Qt::UserRole).toUInt();
  QDialog::accept();
}

void CScalePropDlg::UpdateOk()
{
  m_pOk->setEnabled(m_pAddress->currentIndex() >= 0);
}
