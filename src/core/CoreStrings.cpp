/*
 * Looks up fixed texts by number. CoreString builds one hash on its first call and answers that
 * call and all later ones from it; the table does not change afterwards. Some texts are patterns:
 * callers get them with the places still unfilled and must put the values in themselves. A number
 * without an entry yields an empty text rather than an error.
 */
#include "core/CoreStrings.h"

#include <QHash>

// Two kinds of place occur in the texts. QString::arg fills %1 and %2 but does not know %i, which
// needs printf-style formatting, so "Scale %i" cannot be filled the way "late reply from %1" can.
QString CoreString(int nId)
{
  // Entries may stand in any order, but an id should occur only once: QHash keeps one value per
  // key, so a second entry would replace the first. The static is initialised once, even when
  // several threads make the first call together.
  static const QHash<int, QString> table = {
      {IDS_SCALE_NAME_FORMAT, QStringLiteral("Scale %i")},
      {IDS_DEVICES_DETECTED, QStringLiteral("Devices detected: %i")},
      {IDS_ERROR_INIT_PORT, QStringLiteral("Error initalizing serial port!")},
      {IDS_LEADER_UNKNOWN, QStringLiteral("The measurement leader [%i] is unknown.")},
      {IDS_ERROR_INIT_OUTPUT, QStringLiteral("Error initializing output: ")},
      {IDS_LEADER_NAME_UNKNOWN, QStringLiteral("unknown")},
      {IDS_LINE_NOT_ONLINE, QStringLiteral("Error accessing communication line: not on-line.")},
      {IDS_ERROR_INIT_PORT_RETRY, QStringLiteral("Error initalizing serial port! Retry?")},
      {IDS_PRINTER_JOB_NAME, QStringLiteral("Wevo output")},
      {IDS_NOT_REGULAR_FILE, QStringLiteral("not a regular file")},
      {IDS_OUTPUT_FAILED,
       QStringLiteral(
           "Output %1 failed (%2 waiting); its records are kept and written when it works again.")},
      {IDS_OUTPUT_RECOVERED, QStringLiteral("Output %1 works again; kept records written: %2.")},
      {IDS_OUTPUT_SPOOL_FULL,
       QStringLiteral("Output %1 keeps no more than %2 records; newer records are dropped.")},
      {IDS_OUTPUT_LOST, QStringLiteral("Output %1: records lost: %2.")},
      {IDS_LATE_REPLY, QStringLiteral("late reply from %1")},
      {IDS_OUTPUT_KEPT, QStringLiteral("Output %1: records kept for the next start: %2.")},
      {IDS_DETECTION_PROGRESS, QStringLiteral("Automatic detection of scales in progress...")},
      {IDS_MODEL_NAME, QStringLiteral("RV-3100")},
      {IDS_OUTPUT_TYPE_FILE, QStringLiteral("file")},
      {IDS_OUTPUT_TYPE_DISPLAY, QStringLiteral("display")},
      {IDS_OUTPUT_TYPE_PRINTER, QStringLiteral("printer")},
      {IDS_OUTPUT_TYPE_SERIAL, QStringLiteral("serial")},
      {IDS_OUTPUT_TYPE_UNKNOWN, QStringLiteral("unknown")},
      {IDS_PORT_URL_NO_HOST, QStringLiteral("%1: the host is missing (host:port).")},
      {IDS_PORT_URL_NO_PORT, QStringLiteral("%1: the port number is missing (host:port).")},
      {IDS_PORT_URL_PORT_RANGE, QStringLiteral("%1: the port number must lie between 1 and 65535.")},
      {IDS_PORT_URL_BRACKET, QStringLiteral("%1: the IPv6 address lacks its closing bracket.")},
      {IDS_PORT_URL_IPV6, QStringLiteral("%1: the text in brackets is not an IPv6 address.")},
      {IDS_PORT_URL_IPV6_BRACKETS,
       QStringLiteral("%1: an IPv6 address must stand in brackets, as in [::1]:4001.")},
      {IDS_PORT_URL_TRAILING, QStringLiteral("%1: unexpected text; the form is host:port.")},
      {IDS_PORT_ERROR_DETAIL, QStringLiteral("%1: %2")},
      {IDS_PORT_ERROR_ACCESS_HINT, QStringLiteral("%1 (is the user in the dialout group?)")},
      {IDS_PORT_ERROR_HELD, QStringLiteral("held by another program")},
      {IDS_PORT_ERROR_HELD_BY, QStringLiteral("held by another program (PID %1)")},
      {IDS_PORT_ERROR_SETTINGS, QStringLiteral("the device refuses the settings (%1)")},
      {IDS_HELP_OPTION, QStringLiteral("Shows this help.")},
      {IDS_VERSION_OPTION, QStringLiteral("Shows the version.")},
      {IDS_USAGE_PREFIX, QStringLiteral("Usage: ")},
      {IDS_VERSION_TEXT, QStringLiteral("%1 %2\nLicensed under the Apache License, Version 2.0.\n")},
      {IDS_USAGE_HINT, QStringLiteral("Try '%1 --help' for more information.")},
  };
  // value() gives a default-built QString for an absent key and adds nothing to the table, so
  // unknown ids leave it as it was.
  return table.value(nId);
}
