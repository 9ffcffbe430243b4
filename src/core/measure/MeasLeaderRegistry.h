#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CMeasLeaderHost;
class CMeasurement;
class QLibrary;
class QSettings;

// The leader modules one owner (a document, or the main frame for its Help menu) has loaded.
// Index i is the leader's position in discovery order; leader numbers may repeat.
class CMeasLeaderRegistry
{
public:
  CMeasLeaderRegistry();
  CMeasLeaderRegistry(const CMeasLeaderRegistry&) = delete;
  CMeasLeaderRegistry& operator=(const CMeasLeaderRegistry&) = delete;
  // Unloads every module (FreeAll): the owner destroys its measurements first.
  ~CMeasLeaderRegistry();

  // Remembers pHost (null for a registry that creates nothing) and loads every file matching the
  // patterns ("/dir/*.mlp"), in pattern order, that exports both entry points and whose title
  // (case-insensitive) is not registered yet; other files are skipped silently. Returns 0.
  int Scan(CMeasLeaderHost* pHost, const QStringList& patterns);
  // A new measurement from the first module reporting nLeaderId, owned by the caller; null when
  // no module reports it, the module makes nothing, or the registry has no host.
  CMeasurement* CreateInstance(quint16 nLeaderId) const;
  // The display name of the first module reporting nLeaderId, else "unknown".
  QString GetLeaderName(quint16 nLeaderId) const;
  // Number and display name of module nIndex; false for an index out of range.
  bool GetInfo(int nIndex, quint16& nLeaderId, QString& strName) const;
  int GetCount() const;
  // The file title (name without directory and extension) of module nIndex; "" out of range.
  QString GetTitle(int nIndex) const;
  // Unloads every module in order and empties the registry. A module's code stays mapped while
  // any registry of the process uses it (and, kept by the loader, until the process ends).
  void FreeAll();

  // The help file of module nIndex: the first existing "<pattern's directory>/<title>.html" over
  // the patterns of the last Scan, else "<title>.html" (relative to the current directory).
  // "" for an index out of range or past the MEAS_HELP_LEADERS leaders the Help menu serves.
  QString GetHelpFile(int nIndex) const;

  // The plug-in search patterns: the "BaseDir" value (default strProgramDir/../lib/wevo/leaders,
  // where leaders are installed) followed by the
  // "Plugins/MeasLeaderFilter" value (default "*.mlp"), then strProgramDir with the filter.
  // The settings are only read.
  static QStringList SearchPatterns(const QSettings& settings, const QString& strProgramDir);
  // SearchPatterns over the settings of organisation "Brelix", application "Wevo", and the
  // directory of the running program.
  static QStringList DefaultSearchPatterns();

private:
  struct CModule;
  const CModule* FindModule(quint16 nLeaderId) const;

  std::vector<std::unique_ptr<CModule>> m_modules;
  QStringList m_patterns;
  CMeasLeaderHost* m_pHost = nullptr;
};

// The Help menu has commands for this many leaders; later ones are listed without help.
constexpr int MEAS_HELP_LEADERS = 16;
