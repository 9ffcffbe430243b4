/*
 * Walks a JSON text once and records the line of each value under its path, so that a path in a
 * message can be turned into a line number afterwards. The constructor does the whole walk: Value
 * calls itself for nested objects and arrays, while SkipSpace and SkipString move the shared
 * position and line count forward. On the way it notes the first repeated key and the overlong
 * strings. The walk checks no syntax, so the text must have passed a JSON parser before.
 */
#include "cli/setup/JsonLocator.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The path of strPath without its last member or index.
QString ParentPath(const QString& strPath)
{
  // The later of the two separators ends the parent: "outputs[1].name" gives "outputs[1]", that
  // gives "outputs", and that gives the empty path of the whole text.
  const qsizetype nCut =
      std::max(strPath.lastIndexOf(QLatin1Char('.')), strPath.lastIndexOf(QLatin1Char('[')));
  return nCut < 0 ? QString() : strPath.left(nCut);
}

// A key as the parser reads it, escapes resolved ("ba\u0075d" is "baud"); quoted is the key with
// its quotes.
QString KeyText(const QByteArray& quoted)
{
  // Without a backslash the bytes between the quotes are the key itself, which spares most keys a
  // parser run.
  if (!quoted.contains('\\'))
    return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
  // The key is wrapped as a one-element array so that Qt's parser resolves the escapes by its own
  // rules; keys then compare equal to those of a QJsonObject.
  return QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString();
}

} // namespace

CJsonLocator::CJsonLocator(const QByteArray& text, qsizetype nLongBytes)
    : m_text(text), m_nLongBytes(nLongBytes)
{
  SkipSpace();
  Value(QString());
}

int CJsonLocator::LineOf(const QString& strPath) const
{
  // Climbs from the path to its parents until one is recorded: a missing "scales[0].address" is
  // answered with the line of "scales[0]".
  for (QString strAt = strPath; !strAt.isEmpty(); strAt = ParentPath(strAt)) {
    const auto it = m_lines.constFind(strAt);
    if (it != m_lines.constEnd())
      return *it;
  }
  return m_lines.value(QString(), 1);
}

int CJsonLocator::LineAtOffset(const QByteArray& text, qsizetype nOffset)
{
  return 1 + static_cast<int>(text.left(nOffset).count('\n'));
}

void CJsonLocator::SkipSpace()
{
  while (m_nPos < m_text.size()) {
    const char c = m_text.at(m_nPos);
    if (c == '\n')
      ++m_nLine;
    else if (c != ' ' && c != '\t' && c != '\r')
      return;
    ++m_nPos;
  }
}

void CJsonLocator::SkipString()
{
  // At the opening quote; a JSON string holds no raw line break.
  for (++m_nPos; m_nPos < m_text.size() && m_text.at(m_nPos) != '"'; ++m_nPos) {
    // An escape takes the next character with it, so the quote in \" does not end the string.
    if (m_text.at(m_nPos) == '\\')
      ++m_nPos;
  }
  ++m_nPos;
}

void CJsonLocator::Value(const QString& strPath)
{
  // Recorded before the position moves on; for an object's member the loop below replaces it with
  // the line of the key.
  m_lines.insert(strPath, m_nLine);
  if (m_nPos >= m_text.size())
    return;
  const char c = m_text.at(m_nPos);
  if (c == '{') {
    ++m_nPos;
    QSet<QString> keys;
    for (;;) {
      SkipSpace();
      if (m_nPos >= m_text.size() || m_text.at(m_nPos) == '}')
        break;
      const qsizetype nKeyStart = m_nPos + 1;
      const int nKeyLine = m_nLine;
      SkipString();
      // The slice runs from the opening to the closing quote, since SkipString stops just past the
      // latter.
      const QString strKey = KeyText(m_text.mid(nKeyStart - 1, m_nPos - nKeyStart + 1));
      SkipSpace();
      ++m_nPos; // the colon
      SkipSpace();
      const QString strChild = strPath.isEmpty() ? strKey : strPath + QLatin1Char('.') + strKey;
      // Must come before Value(strChild), which overwrites the line of the first key.
      if (keys.contains(strKey) && m_strDuplicate.isEmpty()) {
        m_strDuplicate = strChild;
        m_nDuplicateLine = nKeyLine;
        m_nFirstLine = m_lines.value(strChild);
      }
      keys.insert(strKey);
      Value(strChild);
      m_lines.insert(strChild, nKeyLine);
      SkipSpace();
      if (m_nPos < m_text.size() && m_text.at(m_nPos) == ',')
        ++m_nPos;
    }
    ++m_nPos;
  } else if (c == '[') {
    ++m_nPos;
    for (int nIndex = 0;; ++nIndex) {
      SkipSpace();
      if (m_nPos >= m_text.size() || m_text.at(m_nPos) == ']')
        break;
      Value(QStringLiteral("%1[%2]").arg(strPath).arg(nIndex));
      SkipSpace();
      if (m_nPos < m_text.size() && m_text.at(m_nPos) == ',')
        ++m_nPos;
    }
    ++m_nPos;
  } else if (c == '"') {
    const qsizetype nStart = m_nPos;
    SkipString();
    // The 2 takes off the quotes: "abc" moves the position by 5 and counts as 3 bytes. A negative
    // limit turns the noting off.
    if (m_nLongBytes >= 0 && m_nPos - nStart - 2 > m_nLongBytes)
      m_longStrings << strPath;
  } else {
    // Numbers, true, false and null run up to the next delimiter, which is left for the caller.
    while (m_nPos < m_text.size() && !QByteArrayView(",]} \t\r\n").contains(m_text.at(m_nPos)))
      ++m_nPos;
  }
}
