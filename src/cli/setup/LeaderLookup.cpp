/*
 * Finds a measurement leader by display name with a linear search through the registry, and builds
 * the message for a name that matches none. Both methods skip entries for which GetInfo fails, so
 * the message lists the same names the search compares.
 */
#include "cli/setup/LeaderLookup.h"

#include "cli/CliStrings.h"
#include "core/measure/MeasLeaderRegistry.h"

CMeasurement* CLeaderLookup::Create(const CMeasLeaderRegistry& leaders, const QString& strName)
{
  for (int nIndex = 0; nIndex < leaders.GetCount(); ++nIndex) {
    quint16 nLeaderId = 0;
    QString strLeader;
    if (leaders.GetInfo(nIndex, nLeaderId, strLeader) && strLeader.compare(strName, Qt::CaseInsensitive) == 0)
      return leaders.CreateInstance(nLeaderId);
  }
  return nullptr;
}

QString CLeaderLookup::UnknownText(const CMeasLeaderRegistry& leaders, const QString& strName)
{
  QStringList names;
  for (int nIndex = 0; nIndex < leaders.GetCount(); ++nIndex) {
    quint16 nLeaderId = 0;
    QString strLeader;
    if (leaders.GetInfo(nIndex, nLeaderId, strLeader))
      names.append(QLatin1Char('"') + strLeader + QLatin1Char('"'));
  }
  const QString strFound = names.isEmpty() ? CliString(IDS_CLI_NO_LEADERS) : names.join(QStringLiteral(", "));
  // Both texts go into one arg call, so a "%1" inside the user's name is not taken for a
  // placeholder.
  return CliString(IDS_CLI_UNKNOWN_LEADER_NAME).arg(strName, strFound);
}
