#pragma once

#include <QEvent>
#include <QString>

// A notice of the line's transport (a LineNoticeKind with its text) on its way to the receiver of
// the line's completions, on the user-interface thread, in order with them.
class CLineNoticeEvent : public QEvent
{
public:
  CLineNoticeEvent(int nKind, const QString& strText);

  // The event type of every notice, registered with Qt once.
  static QEvent::Type EventType();

  int GetKind() const { return m_nKind; }
  QString GetText() const { return m_strText; }

private:
  int m_nKind;
  QString m_strText;
};
