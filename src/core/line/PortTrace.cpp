/*
 * Writes a port's traffic and events to standard error, one line per call. Bytes and Note return
 * before any formatting while tracing is off. FormatBytes takes the time as an argument, so its
 * result depends on its arguments alone.
 */
#include "core/line/PortTrace.h"

#include <QDateTime>
#include <cstdio>

CPortTrace::CPortTrace() : m_bEnabled(qEnvironmentVariableIntValue("WEVO_TRACE") != 0) {}

void CPortTrace::Bytes(char cDirection, const char* pData, qint64 nCount) const
{
  if (!m_bEnabled || nCount <= 0)
    return;
  Emit(FormatBytes(Now(), m_strDevice, cDirection, pData, nCount));
}

void CPortTrace::Note(const QString& strText) const
{
  if (!m_bEnabled)
    return;
  Emit(QStringLiteral("%1 %2 * %3\n").arg(Now(), m_strDevice, strText).toUtf8());
}

QByteArray CPortTrace::FormatBytes(const QString& strTime, const QString& strDevice, char cDirection,
                                   const char* pData, qint64 nCount)
{
  QByteArray line = strTime.toUtf8() + ' ' + strDevice.toUtf8() + ' ' + cDirection + ' ';
  const QByteArray bytes(pData, nCount);
  // The bytes 02 41 0D end up as "02 41 0D |.A.|" after the direction character.
  line += bytes.toHex(' ').toUpper();
  line += " |";
  for (char c : bytes)
    line += (c >= 0x20 && c < 0x7F) ? c : '.';
  line += "|\n";
  return line;
}

QString CPortTrace::Now()
{
  return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void CPortTrace::Emit(const QByteArray& line)
{
  // One write per line, so lines of two ports never interleave.
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}
