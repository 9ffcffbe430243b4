#pragma once

#include <QStringList>

// The files opened or saved last, newest first, kept in the program's settings between runs.
class CRecentFileList
{
public:
  static constexpr int RECENT_FILE_COUNT = 4;

  CRecentFileList();

  const QStringList& GetFiles() const { return m_files; }
  // Puts strPath first; the oldest goes when there are more than RECENT_FILE_COUNT.
  void Add(const QString& strPath);
  // Drops strPath, for a file that could not be opened.
  void Remove(const QString& strPath);

private:
  void Save() const;

  QStringList m_files;
};
