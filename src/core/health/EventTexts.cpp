/*
 * Turns addresses, names, port settings and health numbers into the sentences of the event log and
 * the line state. The functions keep no state: they fill templates that CoreString returns for an
 * id, so what is decided here is which id applies and in which order the values go in. Indicator
 * numbers pass through Address first, which keeps their padding the same in every text.
 */
#include "core/health/EventTexts.h"

#include "core/CoreStrings.h"
#include "core/health/LineHealth.h"

#include <QStringList>

QString CEventTexts::Address(int nAddress)
{
  // Two is a minimum width, filled with zeros: 7 gives "07", and 123 is not cut.
  return QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0'));
}

QString CEventTexts::CommError(int nAddress, const QString& strName)
{
  // One arg call places both values in a single pass, so a name that itself holds "%1" is not
  // taken for a placeholder.
  return CoreString(IDS_EVENT_COMM_ERROR).arg(Address(nAddress), strName);
}

QString CEventTexts::Recovered(int nAddress, const QString& strName)
{
  return CoreString(IDS_EVENT_RECOVERED).arg(Address(nAddress), strName);
}

QString CEventTexts::LateReply(int nAddress)
{
  return CoreString(IDS_LATE_REPLY).arg(Address(nAddress));
}

QString CEventTexts::PortText(const QString& strPortName, quint32 nBaudRate, int nParity)
{
  // Any parity other than 1 or 2 reads as none.
  const int nId = nParity == 1 ? IDS_PORT_TEXT_ODD : nParity == 2 ? IDS_PORT_TEXT_EVEN : IDS_PORT_TEXT_NONE;
  return CoreString(nId).arg(strPortName).arg(nBaudRate);
}

QString CEventTexts::LineLost(const QString& strPortText)
{
  return CoreString(IDS_EVENT_LINE_LOST).arg(strPortText);
}

QString CEventTexts::LineReopened(const QString& strPortText)
{
  return CoreString(IDS_EVENT_LINE_REOPENED).arg(strPortText);
}

QString CEventTexts::LineRefused(const QString& strDetail)
{
  return CoreString(IDS_EVENT_LINE_REFUSED).arg(strDetail);
}

QString CEventTexts::LineConfirmed(const QString& strDetail)
{
  return CoreString(IDS_EVENT_LINE_CONFIRMED).arg(strDetail);
}

QString CEventTexts::DetectionResult(const QList<int>& found)
{
  if (found.isEmpty())
    return CoreString(IDS_EVENT_DETECTED_NONE);
  QStringList addresses;
  for (int nAddress : found)
    addresses << Address(nAddress);
  // For 3 and 7 the values are 2 and "03, 07", in the order of the list given.
  return CoreString(IDS_EVENT_DETECTED).arg(found.size()).arg(addresses.join(QStringLiteral(", ")));
}

QString CEventTexts::SettingsApplied(const QString& strLineText)
{
  return CoreString(IDS_EVENT_SETTINGS).arg(strLineText);
}

QString CEventTexts::RemoteKey(const QString& strClient, const QString& strKey, int nAddress, bool bSent)
{
  return CoreString(bSent ? IDS_EVENT_REMOTE_SENT : IDS_EVENT_REMOTE_NOT_SENT)
      .arg(strClient, CoreString(IDS_EVENT_REMOTE_KEY).arg(strKey), Address(nAddress));
}

QString CEventTexts::RemoteLimits(const QString& strClient, const QString& strLimits, int nAddress,
                                  bool bSent)
{
  return CoreString(bSent ? IDS_EVENT_REMOTE_SENT : IDS_EVENT_REMOTE_NOT_SENT)
      .arg(strClient, CoreString(IDS_EVENT_REMOTE_LIMITS).arg(strLimits), Address(nAddress));
}

QString CEventTexts::LineText(const QString& strPortText, int nLineState, int nFailing, int nCount)
{
  // Any state that is neither on-line nor lost reads as off-line.
  const int nStateId = nLineState == LINE_HEALTH_ONLINE ? IDS_LINE_STATE_ONLINE
                       : nLineState == LINE_HEALTH_LOST ? IDS_LINE_STATE_LOST
                                                        : IDS_LINE_STATE_OFFLINE;
  QString strText = CoreString(IDS_LINE_STATE_FORMAT).arg(strPortText, CoreString(nStateId));
  // The finished state text becomes the first value of the longer template.
  if (nLineState == LINE_HEALTH_ONLINE && nFailing > 0)
    strText = CoreString(IDS_LINE_NOT_ANSWERING).arg(strText).arg(nFailing).arg(nCount);
  return strText;
}
