/*
 * Moves numbers between the limits window and its CLimitsFields, in both directions. The caller
 * fills Fields() first, because the first showEvent copies them into the controls. From then on
 * each edit of a linked field reads the controls into the fields, lets CLimitsFields work out the
 * partners and writes those back. OK reads everything once more and adds the net flag and unit.
 * Typing has already changed the fields by then, so after Cancel they may differ from what was
 * loaded, and the caller must go by the result of exec().
 */
#include "gui/display/LimitsDlg.h"

#include "gui/app/DesktopPrompt.h"
#include "gui/app/GuiStrings.h"
#include "gui/display/PanelTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order the fields are read in, as the dialog exchanges them.
constexpr std::array<LimitsField, 5> READ_ORDER = {LIMITS_FIELD_TARE, LIMITS_FIELD_UNDER, LIMITS_FIELD_OVER,
                                                   LIMITS_FIELD_ACCEPT, LIMITS_FIELD_TOLERANCE};

// The edit is made without a parent; the layout it is later added to hands it to its group box,
// which then owns it.
QLineEdit* NewEdit(const char* pszName, int nWhatsThisId)
{
  auto* pEdit = new QLineEdit;
  pEdit->setObjectName(QString::fromLatin1(pszName));
  pEdit->setWhatsThis(GuiString(nWhatsThisId));
  return pEdit;
}

} // namespace

CLimitsDlg::CLimitsDlg(QWidget* pParent) : QDialog(pParent)
{
  setWindowTitle(GuiString(IDS_LIMITS_CAPTION));
  // Created in tab order: Under, Accept, Over, Tolerance, Tare, net, Unit, OK, Cancel.
  m_edits[LIMITS_FIELD_UNDER] = NewEdit("editUnder", IDS_WHATSTHIS_LIMITS_UNDER);
  m_edits[LIMITS_FIELD_ACCEPT] = NewEdit("editAccept", IDS_WHATSTHIS_LIMITS_ACCEPT);
  m_edits[LIMITS_FIELD_OVER] = NewEdit("editOver", IDS_WHATSTHIS_LIMITS_OVER);
  m_edits[LIMITS_FIELD_TOLERANCE] = NewEdit("editTolerance", IDS_WHATSTHIS_LIMITS_TOLERANCE);
  m_edits[LIMITS_FIELD_TARE] = NewEdit("editTare", IDS_WHATSTHIS_LIMITS_TARE);
  m_pNet = new QCheckBox(GuiString(IDS_LIMITS_NET));
  m_pNet->setObjectName(QStringLiteral("checkNet"));
  m_pNet->setWhatsThis(GuiString(IDS_WHATSTHIS_LIMITS_NET));
  m_pUnit = new QComboBox;
  m_pUnit->setObjectName(QStringLiteral("comboUnit"));
  m_pUnit->setWhatsThis(GuiString(IDS_WHATSTHIS_LIMITS_UNIT));
  // Relies on the unit constants being consecutive. The unit number goes in as item data, so
  // accept() reads it back without depending on the list position.
  for (int nUnit = WEIGHT_UNIT_KG; nUnit <= WEIGHT_UNIT_LB_OZ; ++nUnit)
    m_pUnit->addItem(CWeightValue::UnitText(nUnit), nUnit);

  auto* pCheck = new QGroupBox(GuiString(IDS_LIMITS_CHECK));
  auto* pCheckGrid = new QGridLayout(pCheck);
  // A field takes two grid rows, its label in nRow and its edit below. Under at row 0 therefore
  // fills rows 0 and 1, and Accept has to start at row 2.
  const auto addField = [pCheckGrid](int nId, QLineEdit* pEdit, int nRow, int nColumn) {
    auto* pLabel = new QLabel(GuiString(nId));
    pLabel->setBuddy(pEdit);
    pCheckGrid->addWidget(pLabel, nRow, nColumn);
    pCheckGrid->addWidget(pEdit, nRow + 1, nColumn);
  };
  addField(IDS_LIMITS_UNDER, Edit(LIMITS_FIELD_UNDER), 0, 0);
  addField(IDS_LIMITS_ACCEPT, Edit(LIMITS_FIELD_ACCEPT), 2, 0);
  addField(IDS_LIMITS_OVER, Edit(LIMITS_FIELD_OVER), 0, 1);
  addField(IDS_LIMITS_TOLERANCE, Edit(LIMITS_FIELD_TOLERANCE), 2, 1);

  auto* pTare = new QGroupBox(GuiString(IDS_LIMITS_TARE));
  auto* pTareRow = new QHBoxLayout(pTare);
  pTareRow->addWidget(Edit(LIMITS_FIELD_TARE), 1);
  pTareRow->addWidget(m_pNet, 1);

  auto* pUnitRow = new QHBoxLayout;
  auto* pUnitLabel = new QLabel(GuiString(IDS_LIMITS_UNIT));
  pUnitLabel->setBuddy(m_pUnit);
  pUnitRow->addStretch(1);
  pUnitRow->addWidget(pUnitLabel);
  pUnitRow->addWidget(m_pUnit);
  pUnitRow->addStretch(1);

  // Shown while a field holds no number, instead of a message box at every keystroke.
  m_pNotANumber = new QLabel(GuiString(IDS_LIMITS_NOT_A_NUMBER));
  m_pNotANumber->setObjectName(QStringLiteral("labelNotANumber"));
  m_pNotANumber->setStyleSheet(QStringLiteral("color: #b00000"));
  m_pNotANumber->hide();

  auto* pButtons = new QDialogButtonBox;
  QPushButton* pOk = pButtons->addButton(GuiString(IDS_LIMITS_OK), QDialogButtonBox::AcceptRole);
  QPushButton* pCancel = pButtons->addButton(GuiString(IDS_LIMITS_CANCEL), QDialogButtonBox::RejectRole);
  pOk->setObjectName(QStringLiteral("buttonOk"));
  pOk->setDefault(true);
  pCancel->setObjectName(QStringLiteral("buttonCancel"));
  pButtons->setCenterButtons(true);
  connect(pButtons, &QDialogButtonBox::accepted, this, &CLimitsDlg::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &CLimitsDlg::reject);

  auto* pLayout = new QVBoxLayout(this);
  pLayout->addWidget(pCheck);
  pLayout->addWidget(pTare);
  pLayout->addLayout(pUnitRow);
  pLayout->addWidget(m_pNotANumber);
  pLayout->addWidget(pButtons);
  // Ties the window to its size hint, so it grows and shrinks by itself when m_pNotANumber is
  // shown or hidden.
  pLayout->setSizeConstraint(QLayout::SetFixedSize);

  // Done after the layouts have taken the controls in, since tab order can link widgets of the
  // same window only.
  QWidget::setTabOrder(Edit(LIMITS_FIELD_UNDER), Edit(LIMITS_FIELD_ACCEPT));
  QWidget::setTabOrder(Edit(LIMITS_FIELD_ACCEPT), Edit(LIMITS_FIELD_OVER));
  QWidget::setTabOrder(Edit(LIMITS_FIELD_OVER), Edit(LIMITS_FIELD_TOLERANCE));
  QWidget::setTabOrder(Edit(LIMITS_FIELD_TOLERANCE), Edit(LIMITS_FIELD_TARE));
  QWidget::setTabOrder(Edit(LIMITS_FIELD_TARE), m_pNet);
  QWidget::setTabOrder(m_pNet, m_pUnit);
  QWidget::setTabOrder(m_pUnit, pOk);
  QWidget::setTabOrder(pOk, pCancel);

  // textEdited reports the user's typing but not setText, so LoadControls can rewrite the partners
  // without calling OnFieldEdited again. The tare is left out because no other field follows from
  // it.
  for (LimitsField nField :
       {LIMITS_FIELD_UNDER, LIMITS_FIELD_OVER, LIMITS_FIELD_ACCEPT, LIMITS_FIELD_TOLERANCE})
    connect(Edit(nField), &QLineEdit::textEdited, this, [this, nField] { OnFieldEdited(nField); });
  connect(m_pNet, &QCheckBox::clicked, Edit(LIMITS_FIELD_TARE), &QWidget::setEnabled);
}

void CLimitsDlg::showEvent(QShowEvent* pEvent)
{
  QDialog::showEvent(pEvent);
  // Later shows, such as after the window was hidden, must not overwrite what the user has typed.
  if (m_bInitialised)
    return;
  m_bInitialised = true;
  m_pUnit->setCurrentIndex(m_pUnit->findText(CWeightValue::UnitText(m_fields.m_nUnit)));
  m_pNet->setChecked(m_fields.m_bNet);
  LoadControls();
  // Indexed by open mode minus LIMITS_OPEN_OVER, so the order must follow LimitsOpenMode: mode 3,
  // the tare, gives index 2. The range check below keeps other modes, LIMITS_OPEN_NONE among them,
  // from indexing outside the array.
  const LimitsField nFocus[] = {LIMITS_FIELD_OVER, LIMITS_FIELD_UNDER, LIMITS_FIELD_TARE,
                                LIMITS_FIELD_ACCEPT};
  if (m_fields.m_nOpenMode < LIMITS_OPEN_OVER || m_fields.m_nOpenMode > LIMITS_OPEN_ACCEPT)
    return;
  QLineEdit* pEdit = Edit(nFocus[m_fields.m_nOpenMode - LIMITS_OPEN_OVER]);
  pEdit->setFocus();
  pEdit->selectAll();
  // setChecked does not emit clicked, so the connection made in the constructor stays silent and
  // the tare field has to be enabled here.
  m_pNet->setChecked(true);
  Edit(LIMITS_FIELD_TARE)->setEnabled(true);
}

void CLimitsDlg::LoadControls()
{
  for (LimitsField nField : READ_ORDER) {
    // A locked field is the one being typed in: rewriting it would turn "2.50" into "2.5" under
    // the user's cursor.
    if (!m_fields.IsLocked(nField))
      Edit(nField)->setText(CLimitsFields::FormatNumber(m_fields.GetField(nField)));
  }
}

// Stops at the first bad text, so fields earlier in READ_ORDER are already stored while later ones
// keep their old values.
int CLimitsDlg::ReadNumbers()
{
  for (LimitsField nField : READ_ORDER) {
    double dValue = 0.0;
    if (!CLimitsFields::ParseNumber(Edit(nField)->text(), dValue))
      return nField;
    m_fields.SetField(nField, dValue);
  }
  return -1;
}

void CLimitsDlg::OnFieldEdited(LimitsField nField)
{
  const bool bNumbers = ReadNumbers() < 0;
  m_pNotANumber->setVisible(!bNumbers);
  if (!bNumbers)
    return;
  // Edit locks nField, LoadControls then spares its text, and the locks go last. Clearing them
  // earlier would let the typed text be rewritten.
  m_fields.Edit(nField, m_fields.GetField(nField));
  LoadControls();
  m_fields.ClearLocks();
}

void CLimitsDlg::accept()
{
  const int nBad = ReadNumbers();
  // Field 0 is Under, a valid answer, so the test must include zero. Returning without
  // QDialog::accept() keeps the window open for a correction.
  if (nBad >= 0) {
    CDesktopPrompt::Show(this, QMessageBox::Warning, windowTitle(), GuiString(IDS_LIMITS_NOT_A_NUMBER));
    Edit(static_cast<LimitsField>(nBad))->setFocus();
    Edit(static_cast<LimitsField>(nBad))->selectAll();
    return;
  }
  m_pNotANumber->hide();
  m_fields.m_bNet = m_pNet->isChecked();
  // No unit chosen gives the list's error value, which is unit 255 in the values.
  m_fields.m_nUnit = m_pUnit->currentIndex() < 0 ? -1 : m_pUnit->currentData().toInt();
  QDialog::accept();
}
