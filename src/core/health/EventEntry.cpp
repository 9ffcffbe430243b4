/*
 * Maps each event kind number to a fixed text key through one switch, with no state, so a kind
 * always gives the same key.
 */
#include "core/health/EventEntry.h"

QString CEventEntry::KindKey(int nKind)
{
  switch (nKind) {
  case EVENT_COMM_ERROR:
    return QStringLiteral("commError");
  case EVENT_COMM_RECOVERED:
    return QStringLiteral("recovered");
  // The keys don't all follow the enum names: this one is plural, and EVENT_COMM_RECOVERED gives
  // just "recovered".
  case EVENT_LATE_REPLY:
    return QStringLiteral("lateReplies");
  case EVENT_LINE_LOST:
    return QStringLiteral("lineLost");
  case EVENT_LINE_REOPENED:
    return QStringLiteral("lineReopened");
  case EVENT_LINE_REFUSED:
    return QStringLiteral("lineRefused");
  case EVENT_OUTPUT_FAILED:
    return QStringLiteral("outputFailed");
  case EVENT_OUTPUT_RECOVERED:
    return QStringLiteral("outputRecovered");
  case EVENT_OUTPUT_LOST:
    return QStringLiteral("outputLost");
  case EVENT_OUTPUT_KEPT:
    return QStringLiteral("outputKept");
  case EVENT_DETECTION:
    return QStringLiteral("detection");
  case EVENT_SETTINGS:
    return QStringLiteral("settings");
  case EVENT_OUTPUT_NOT_KEPT:
    return QStringLiteral("outputNotKept");
  case EVENT_REMOTE_CONTROL:
    return QStringLiteral("remoteControl");
  case EVENT_LINE_CONFIRMED:
    return QStringLiteral("lineConfirmed");
  // The switch is on an int, so the compiler won't warn of a new EventKind without a case; it
  // would end here, as does 0, the kind of a default-built entry.
  default:
    return QString();
  }
}
