/*
 * Loads the list from the settings once, when constructed, and writes it back whole after each
 * change. Paths are made absolute before they are compared, so a relative and an absolute spelling
 * of one file match.
 */
#include "gui/app/RecentFileList.h"

#include <QFileInfo>
#include <QSettings>

namespace {
// The group the recent files have always been kept under.
const QString RECENT_GROUP = QStringLiteral("Recent File List");
} // namespace

CRecentFileList::CRecentFileList()
{
  QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
  settings.beginGroup(RECENT_GROUP);
  for (int n = 1; n <= RECENT_FILE_COUNT; ++n) {
    const QString strPath = settings.value(QStringLiteral("File%1").arg(n)).toString();
    if (!strPath.isEmpty() && !m_files.contains(strPath))
      m_files << strPath;
  }
}

void CRecentFileList::Add(const QString& strPath)
{
  const QString strAbsolute = QFileInfo(strPath).absoluteFilePath();
  // Removed before it is put first, so a file appears once: A, B, C, D becomes C, A, B, D when C
  // is added, and adding E then drops D.
  m_files.removeAll(strAbsolute);
  m_files.prepend(strAbsolute);
  while (m_files.size() > RECENT_FILE_COUNT)
    m_files.removeLast();
  Save();
}

void CRecentFileList::Remove(const QString& strPath)
{
  if (m_files.removeAll(QFileInfo(strPath).absoluteFilePath()) > 0)
    Save();
}

void CRecentFileList::Save() const
{
  QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
  settings.beginGroup(RECENT_GROUP);
  // Clears the group, or a list shrunk from four files to three would leave the old File4 to be
  // read at the next start.
  settings.remove(QString());
  for (int n = 0; n < m_files.size(); ++n)
    settings.setValue(QStringLiteral("File%1").arg(n + 1), m_files.at(n));
}
