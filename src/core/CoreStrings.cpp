#include "CoreStrings.h"

#include <QHash>

QString CoreString(int nId)
{
  static const QHash<int, QString> table = {
    {IDS_SCALE_NAME_FORMAT, QStringLiteral("Scale %i")},
    {IDS_DEVICES_DETECTED, QStringLiteral("Devices detected: %i")},
    {IDS_ERROR_INIT_PORT, QStringLiteral("Error initalizing serial port!")},
    {IDS_LEADER_UNKNOWN, QStringLiteral("The measurement leader [%i] is unknown.")},
    {IDS_ERROR_INIT_OUTPUT, QStringLiteral("Error initializing output: ")},
    {IDS_LEADER_NAME_UNKNOWN, QStringLiteral("unknown")},
    {IDS_PRINTER_JOB_NAME, QStringLiteral("Wevo output")},
  };
  return table.value(nId);
}
