/*
 * Runs the parts a typed properties dialog has in common and leaves the object's own work to the
 * subclass's virtual methods. Types sit in a sorted list with their code as item data, and the
 * selection and name decide which buttons are enabled. OK and Setup first see to it that
 * OnTypeListLeft has run, unless the list still has the focus, and only then call OnOk or OnSetup.
 */
#include "gui/doc/TypedPropDlg.h"

#include "gui/app/GuiStrings.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

CTypedPropDlg::CTypedPropDlg(const QString& strCaption, const QString& strTypeLabel, const QString& strName,
                             QWidget* pParent)
    : QDialog(pParent), m_pName(new QLineEdit(strName, this)), m_pType(new QListWidget(this)), m_pOk(nullptr),
      m_pSetup(nullptr)
{
  setWindowTitle(strCaption);
  m_pName->setObjectName(QStringLiteral("editName"));
  m_pType->setObjectName(QStringLiteral("listType"));
  // Sorting moves rows away from the order they were added in, so a type is found by its stored
  // code and not by its row number.
  m_pType->setSortingEnabled(true);
  m_pType->installEventFilter(this);
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_pOk = pButtons->button(QDialogButtonBox::Ok);
  m_pOk->setObjectName(QStringLiteral("buttonOk"));
  m_pOk->setDefault(true);
  pButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("buttonCancel"));
  m_pSetup = pButtons->addButton(GuiString(IDS_BUTTON_SETUP), QDialogButtonBox::ActionRole);
  m_pSetup->setObjectName(QStringLiteral("buttonSetup"));
  // Setup does not become the default button when it gets the focus, so Enter goes on meaning OK.
  m_pSetup->setAutoDefault(false);

  auto* pForm = new QFormLayout(this);
  pForm->addRow(GuiString(IDS_LABEL_NAME), m_pName);
  pForm->addRow(strTypeLabel, m_pType);
  pForm->addRow(pButtons);

  connect(m_pName, &QLineEdit::textChanged, this, &CTypedPropDlg::UpdateButtons);
  connect(m_pType, &QListWidget::itemSelectionChanged, this, &CTypedPropDlg::UpdateButtons);
  connect(pButtons, &QDialogButtonBox::accepted, this, &CTypedPropDlg::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &CTypedPropDlg::reject);
  connect(m_pSetup, &QPushButton::clicked, this, [this] {
    LeaveTypeListUnlessFocused();
    OnSetup();
  });
  // No type has been added yet, so OK and Setup start out disabled.
  UpdateButtons();
}

void CTypedPropDlg::accept()
{
  LeaveTypeListUnlessFocused();
  // Tested after the hook, since the subclass can change the selection there. OK being disabled is
  // not relied on.
  if (SelectedType() < 0 || GetNameText().isEmpty())
    return;
  if (!OnOk())
    return;
  // Set before the base class hides the dialog: hiding can take the focus from the list, which
  // would otherwise call OnTypeListLeft after OnOk has finished.
  m_bClosing = true;
  QDialog::accept();
}

void CTypedPropDlg::reject()
{
  OnCancel();
  m_bClosing = true;
  QDialog::reject();
}

void CTypedPropDlg::SetWhatsThis(int nNameId, int nTypeId, int nSetupId)
{
  m_pName->setWhatsThis(GuiString(nNameId));
  m_pType->setWhatsThis(GuiString(nTypeId));
  m_pSetup->setWhatsThis(GuiString(nSetupId));
}

void CTypedPropDlg::AddType(const QString& strTypeName, int nCode)
{
  auto* pItem = new QListWidgetItem(strTypeName, m_pType);
  pItem->setData(Qt::UserRole, nCode);
}

void CTypedPropDlg::SelectType(int nCode)
{
  // The first row with the code wins; an unknown code leaves the selection as it was.
  for (int i = 0; i < m_pType->count(); ++i) {
    if (m_pType->item(i)->data(Qt::UserRole).toInt() == nCode) {
      m_pType->setCurrentRow(i);
      return;
    }
  }
}

int CTypedPropDlg::SelectedType() const
{
  const QList<QListWidgetItem*> items = m_pType->selectedItems();
  // Since -1 stands for no selection and the callers test for below 0, type codes must be 0 or
  // more.
  return items.isEmpty() ? -1 : items.first()->data(Qt::UserRole).toInt();
}

QString CTypedPropDlg::GetNameText() const
{
  return m_pName->text();
}

bool CTypedPropDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
  if (pWatched == m_pType && pEvent->type() == QEvent::FocusOut && !m_bClosing)
    OnTypeListLeft();
  return QDialog::eventFilter(pWatched, pEvent);
}

void CTypedPropDlg::showEvent(QShowEvent* pEvent)
{
  // The dialog comes back after a refused name as the user left it.
  m_bClosing = false;
  QDialog::showEvent(pEvent);
}

void CTypedPropDlg::UpdateButtons()
{
  const bool bType = SelectedType() >= 0;
  m_pOk->setEnabled(bType && !GetNameText().isEmpty());
  m_pSetup->setEnabled(bType);
}

void CTypedPropDlg::LeaveTypeListUnlessFocused()
{
  // When a click has already moved the focus, eventFilter has reported it and this reports it
  // again, so OnTypeListLeft must stand repeated calls for the same type.
  if (!m_pType->hasFocus())
    OnTypeListLeft();
}
