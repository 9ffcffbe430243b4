/*
 * Filters event-log entries by kind, printing the stored text of the listed ones unless a subclass
 * overrides it.
 */
#include "cli/run/RunObserver.h"

#include "cli/Console.h"
#include "core/health/EventEntry.h"

void CRunObserver::OnEvent(const CEventEntry& entry)
{
  switch (entry.m_nKind) {
  case EVENT_OUTPUT_FAILED:
  case EVENT_OUTPUT_RECOVERED:
  case EVENT_OUTPUT_LOST:
  case EVENT_OUTPUT_KEPT:
  case EVENT_OUTPUT_NOT_KEPT:
  case EVENT_LINE_LOST:
  case EVENT_LINE_REOPENED:
  case EVENT_LINE_REFUSED:
  case EVENT_LINE_CONFIRMED:
    CConsole::ErrLine(entry.m_strText);
    break;
  // A new event kind lands here and stays silent until listed above.
  default:
    break;
  }
}
