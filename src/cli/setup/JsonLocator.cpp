#include "cli/setup/JsonLocator.h"

namespace {

// The path of strPath without its last member or index.
QString ParentPath(const QString& strPath)
{
  const qsizetype nCut =
      std::max(strPath.lastIndexOf(QLatin1Char('.')), strPath.lastIndexOf(QLatin1Char('[')));
  return nCut < 0 ? QString() : strPath.left(nCut);
}

} // namespace

CJsonLocator::CJsonLocator(const QByteArray& text) : m_text(text)
{
  SkipSpace();
  Value(QString());
}

int CJsonLocator::LineOf(const QString& strPath) const
{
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
    if (m_text.at(m_nPos) == '\\')
      ++m_nPos;
  }
  ++m_nPos;
}

void CJsonLocator::Value(const QString& strPath)
{
  m_lines.insert(strPath, m_nLine);
  if (m_nPos >= m_text.size())
    return;
  const char c = m_text.at(m_nPos);
  if (c == '{') {
    ++m_nPos;
    for (;;) {
      SkipSpace();
      if (m_nPos >= m_text.size() || m_text.at(m_nPos) == '}')
        break;
      const qsizetype nKeyStart = m_nPos + 1;
      const int nKeyLine = m_nLine;
      SkipString();
      const QString strKey = QString::fromUtf8(m_text.mid(nKeyStart, m_nPos - 1 - nKeyStart));
      SkipSpace();
      ++m_nPos; // the colon
      SkipSpace();
      const QString strChild = strPath.isEmpty() ? strKey : strPath + QLatin1Char('.') + strKey;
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
    SkipString();
  } else {
    while (m_nPos < m_text.size() && !QByteArrayView(",]} \t\r\n").contains(m_text.at(m_nPos)))
      ++m_nPos;
  }
}
