#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Where each value of a JSON text stands, so that a message about a field can name its line.
// Paths are written as the messages show them: "line.baud", "outputs[1].name".
class CJsonLocator
{
public:
  // Walks text, which the caller has already parsed as valid JSON.
  // Strings of more than nLongBytes bytes between their quotes are noted (GetLongStrings).
  explicit CJsonLocator(const QByteArray& text, qsizetype nLongBytes = -1);
  // The line (from 1) of the value at strPath: for an object's member the line of its key. A path
  // that is not in the text gives the line of the nearest enclosing value that is.
  int LineOf(const QString& strPath) const;
  // The line (from 1) of byte nOffset of text.
  static int LineAtOffset(const QByteArray& text, qsizetype nOffset);
  // The first member whose key stands twice in one object (a parser keeps only the last of
  // them, silently): its path, empty when there is none; the line of the second key and of the
  // first.
  const QString& GetDuplicatePath() const { return m_strDuplicate; }
  int GetDuplicateLine() const { return m_nDuplicateLine; }
  int GetFirstLine() const { return m_nFirstLine; }
  // The paths of the string values whose text in the file is longer than nBytes, in the order
  // they stand; nBytes is set at construction.
  const QStringList& GetLongStrings() const { return m_longStrings; }

private:
  void SkipSpace();
  void SkipString();
  void Value(const QString& strPath);

  const QByteArray& m_text;
  qsizetype m_nPos = 0;
  int m_nLine = 1;
  QHash<QString, int> m_lines;
  qsizetype m_nLongBytes;
  QStringList m_longStrings;
  QString m_strDuplicate;
  int m_nDuplicateLine = 0;
  int m_nFirstLine = 0;
};
