/*
 * Builds notice events under one Qt event type, registered on first use and reused from then on.
 */
#include "core/line/LineNoticeEvent.h"

CLineNoticeEvent::CLineNoticeEvent(int nKind, const QString& strText)
    : QEvent(EventType()), m_nKind(nKind), m_strText(strText)
{
}

QEvent::Type CLineNoticeEvent::EventType()
{
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
