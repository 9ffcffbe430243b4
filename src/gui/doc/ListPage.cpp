/*
 * Lays out a list beside its three buttons and passes clicks on to the virtual handlers a derived
 * page supplies. The button states follow the selection, and the column widths follow the list's
 * size through an event filter. A derived page sets its columns, fills the list itself and calls
 * CommitChange after editing its collection.
 */
#include "gui/doc/ListPage.h"

#include "gui/app/GuiStrings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CListPage::CListPage(const QString& strCaption, bool bPropertiesSecond, QWidget* pParent)
    : CPropertyPage(strCaption, pParent), m_pList(new QTreeWidget(this)),
      m_pAdd(new QPushButton(GuiString(IDS_BUTTON_ADD), this)),
      m_pRemove(new QPushButton(GuiString(IDS_BUTTON_REMOVE), this)),
      m_pProperties(new QPushButton(GuiString(IDS_BUTTON_PROPERTIES), this))
{
  m_pList->setObjectName(QStringLiteral("list"));
  m_pAdd->setObjectName(QStringLiteral("buttonAdd"));
  m_pRemove->setObjectName(QStringLiteral("buttonRemove"));
  m_pProperties->setObjectName(QStringLiteral("buttonProperties"));
  m_pList->setRootIsDecorated(false);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  // With sorting off, rows stay where the derived page inserts them, so the page alone decides
  // their order.
  m_pList->setSortingEnabled(false);
  m_pList->header()->setSectionsClickable(false);
  m_pList->header()->setStretchLastSection(false);
  m_pList->installEventFilter(this);
  // Wide enough that the narrowest column (two units) holds its header.
  m_pList->setMinimumWidth(420);

  auto* pButtons = new QVBoxLayout;
  pButtons->addWidget(m_pAdd);
  pButtons->addWidget(bPropertiesSecond ? m_pProperties : m_pRemove);
  pButtons->addWidget(bPropertiesSecond ? m_pRemove : m_pProperties);
  pButtons->addStretch();
  auto* pLayout = new QHBoxLayout(this);
  pLayout->addWidget(m_pList, 1);
  pLayout->addLayout(pButtons);

  connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
  connect(m_pProperties, &QPushButton::clicked, this, [this] { OnProperties(); });
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CListPage::UpdateButtons);
  connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnProperties(); });
}

void CListPage::SetColumns(const QStringList& headers, const QList<int>& units)
{
  m_pList->setHeaderLabels(headers);
  // Kept because each later resize works the widths out again.
  m_units = units;
  ApplyColumnWidths();
}

void CListPage::SetWhatsThis(int nListId, int nAddId, int nRemoveId, int nPropertiesId)
{
  m_pList->setWhatsThis(GuiString(nListId));
  m_pAdd->setWhatsThis(GuiString(nAddId));
  m_pRemove->setWhatsThis(GuiString(nRemoveId));
  m_pProperties->setWhatsThis(GuiString(nPropertiesId));
}

// eventFilter also calls this when the list receives the focus, so a list without a selected row
// hands the focus straight on to Add.
void CListPage::UpdateButtons()
{
  const bool bOne = m_pList->selectedItems().size() == 1;
  m_pProperties->setEnabled(bOne);
  m_pRemove->setEnabled(bOne);
  if (!bOne)
    m_pAdd->setFocus();
}

QTreeWidgetItem* CListPage::SelectedItem() const
{
  const QList<QTreeWidgetItem*> items = m_pList->selectedItems();
  return items.size() == 1 ? items.first() : nullptr;
}

void CListPage::SelectByText(const QString& strText)
{
  const QList<QTreeWidgetItem*> items = m_pList->findItems(strText, Qt::MatchFixedString, 0);
  // Clearing an existing selection runs UpdateButtons, which moves the focus to Add. Selecting a
  // row afterwards enables the buttons again but leaves the focus there.
  m_pList->clearSelection();
  if (!items.isEmpty()) {
    m_pList->setCurrentItem(items.first());
    items.first()->setSelected(true);
  }
}

void CListPage::HideSelectionWithoutFocus()
{
  QPalette palette = m_pList->palette();
  // Item views draw with the Inactive colours while they lack the focus. Giving the highlight the
  // plain row colours hides it, yet the row stays selected and the buttons still act on it.
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Inactive, QPalette::Base));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Inactive, QPalette::Text));
  m_pList->setPalette(palette);
}

void CListPage::CommitChange()
{
  SetModified(true);
  CancelToClose();
}

bool CListPage::eventFilter(QObject* pWatched, QEvent* pEvent)
{
  // The list already has its new width when this event arrives. The event is only observed here
  // and still reaches the list.
  if (pWatched == m_pList && pEvent->type() == QEvent::Resize)
    ApplyColumnWidths();
  else if (pWatched == m_pList && pEvent->type() == QEvent::FocusIn)
    UpdateButtons();
  return CPropertyPage::eventFilter(pWatched, pEvent);
}

void CListPage::ApplyColumnWidths()
{
  // At a width of 420 a unit is (420 - 20) / 10 = 40 pixels, so columns of 2 and 8 units get 80
  // and 320. The division drops any remainder.
  const int nUnit = (m_pList->width() - 20) / 10;
  for (qsizetype i = 0; i < m_units.size(); ++i)
    m_pList->setColumnWidth(static_cast<int>(i), m_units.at(i) * nUnit);
}
