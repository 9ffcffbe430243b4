#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class CMeasLeaderRegistry;
class QAction;
class QMenu;

// The Help menu's entries for the measurement leaders: "Help on <name>" for each leader of the
// main frame's own registry, in its order, in place of the "Measurement Leaders" item.
class CLeaderHelpList : public QObject
{
  Q_OBJECT

public:
  CLeaderHelpList(const CMeasLeaderRegistry& leaders, QAction* pPlaceholder, QObject* pParent = nullptr);

  // "Help on " and the name of leader nIndex, "" for an empty name or an index out of range.
  QString GetDisplayName(int nIndex) const;
  // Rebuilds the entries in pMenu, where the placeholder stands.
  void UpdateMenu(QMenu* pMenu);
  // The entries now in the menu; entry i is command 1200 + i.
  const QList<QAction*>& GetEntries() const { return m_entries; }

signals:
  // An entry was chosen: the help file of the leader, "" past the ones the menu has help for.
  void HelpFileChosen(const QString& strPath);

private:
  const CMeasLeaderRegistry& m_leaders;
  QAction* m_pPlaceholder;
  QStringList m_names;
  QList<QAction*> m_entries;
};
