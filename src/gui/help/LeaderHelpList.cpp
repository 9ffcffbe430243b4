/*
 * Keeps one menu entry per named leader and reports a chosen one through HelpFileChosen. The names
 * are read once, at construction, while the help file is looked up at the moment of the click, so
 * the registry has to outlive this object.
 */
#include "gui/help/LeaderHelpList.h"

#include "core/measure/MeasLeaderRegistry.h"
#include "gui/app/GuiStrings.h"

#include <QAction>
#include <QMenu>

CLeaderHelpList::CLeaderHelpList(const CMeasLeaderRegistry& leaders, QAction* pPlaceholder, QObject* pParent)
    : QObject(pParent), m_leaders(leaders), m_pPlaceholder(pPlaceholder)
{
  for (int n = 0; n < m_leaders.GetCount(); ++n) {
    quint16 nId = 0;
    QString strName;
    m_leaders.GetInfo(n, nId, strName);
    m_names << strName;
  }
}

QString CLeaderHelpList::GetDisplayName(int nIndex) const
{
  if (nIndex < 0 || nIndex >= m_names.size() || m_names.at(nIndex).isEmpty())
    return QString();
  return GuiString(IDS_LEADER_HELP_ENTRY).arg(m_names.at(nIndex));
}

void CLeaderHelpList::UpdateMenu(QMenu* pMenu)
{
  // Deleting an action also takes it out of the menu, so a rebuild leaves no old entries behind.
  qDeleteAll(m_entries);
  m_entries.clear();
  m_pPlaceholder->setVisible(m_names.isEmpty());
  m_pPlaceholder->setEnabled(false);
  for (int n = 0; n < m_names.size(); ++n) {
    const QString strText = GetDisplayName(n);
    // An empty name ends the list: "A", "", "C" gives an entry for "A" only. This keeps entry i
    // equal to leader i.
    if (strText.isEmpty())
      break;
    // A name's own "&" is shown, never taken for a mnemonic.
    auto* pEntry = new QAction(QString(strText).replace(QLatin1Char('&'), QStringLiteral("&&")), pMenu);
    pEntry->setStatusTip(GuiString(IDS_PROMPT_LEADER_HELP));
    connect(pEntry, &QAction::triggered, this, [this, n] { emit HelpFileChosen(m_leaders.GetHelpFile(n)); });
    pMenu->insertAction(m_pPlaceholder, pEntry);
    m_entries << pEntry;
  }
}
