#pragma once

#include <QString>
#include <QStringList>

class CMeasLeaderRegistry;
class CMeasurement;

// Measurement leaders by their display name, as a user names them on the command line.
class CLeaderLookup
{
public:
  // A new measurement of the first leader whose display name is strName (ignoring letter case),
  // owned by the caller; null when there is none or it makes nothing.
  static CMeasurement* Create(const CMeasLeaderRegistry& leaders, const QString& strName);
  // "Unknown measurement leader: NAME" with the names of the leaders found.
  static QString UnknownText(const CMeasLeaderRegistry& leaders, const QString& strName);
};
