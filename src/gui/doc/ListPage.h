#pragma once

#include "gui/doc/PropertyPage.h"

#include <QList>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// A Settings page listing one collection of the document, with Add, Remove and Properties.
// Column widths follow the list's width W in units of (W - 20) / 10 pixels.
class CListPage : public CPropertyPage
{
  Q_OBJECT

public:
  QTreeWidget* GetList() const { return m_pList; }

protected:
  // Buttons stand in the order Add, Properties, Remove when bPropertiesSecond, else Add, Remove,
  // Properties.
  CListPage(const QString& strCaption, bool bPropertiesSecond, QWidget* pParent = nullptr);

  // Headers and their widths in units.
  void SetColumns(const QStringList& headers, const QList<int>& units);
  // What context help says of the list and of Add, Remove and Properties (GuiString ids).
  void SetWhatsThis(int nListId, int nAddId, int nRemoveId, int nPropertiesId);
  // Properties and Remove are usable with exactly one row selected; otherwise Add takes the focus.
  void UpdateButtons();
  // The single selected row, or null.
  QTreeWidgetItem* SelectedItem() const;
  // Selects the first row whose column 0 equals strText, ignoring letter case as the list's own
  // search does; none when there is no such row.
  void SelectByText(const QString& strText);
  // The selected row looks like any other while the list lacks the focus.
  void HideSelectionWithoutFocus();
  // After a change of the collection: the page is modified and the sheet's Cancel becomes Close.
  void CommitChange();

  virtual void OnAdd() = 0;
  virtual void OnRemove() = 0;
  virtual void OnProperties() = 0;

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
  void ApplyColumnWidths();

  QTreeWidget* m_pList;
  QPushButton* m_pAdd;
  QPushButton* m_pRemove;
  QPushButton* m_pProperties;
  QList<int> m_units;
};
