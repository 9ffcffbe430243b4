/*
 * Loads leader modules from disk and makes measurements through their two exported functions. Scan
 * fills the module list and keeps the host and the patterns for later calls. Lookups by leader
 * number walk that list in load order and ask each module for its number afresh, so the first
 * match wins; lookups by index address the same list directly. CreateInstance therefore needs an
 * earlier Scan with a host, and after FreeAll every lookup finds nothing until the next Scan.
 */
#include "core/measure/MeasLeaderRegistry.h"

#include "core/CoreStrings.h"
#include "core/measure/MeasLeaderContract.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QSettings>
#include <algorithm>

// Scan files a module only when both function pointers resolved, so they are called elsewhere
// without a null check.
struct CMeasLeaderRegistry::CModule
{
  std::unique_ptr<QLibrary> m_pLibrary;
  QString m_strTitle;
  BrelixMlGetInfoProc m_pfnGetInfo = nullptr;
  BrelixMlNewProc m_pfnNew = nullptr;

  quint16 GetLeaderId(QString* pName = nullptr) const
  {
    // Starts at 0, so a module that stores no number reports 0.
    quint16 nId = 0;
    QString strName;
    m_pfnGetInfo(&nId, &strName);
    if (pName)
      *pName = strName;
    return nId;
  }
};

CMeasLeaderRegistry::CMeasLeaderRegistry() = default;

CMeasLeaderRegistry::~CMeasLeaderRegistry()
{
  FreeAll();
}

int CMeasLeaderRegistry::Scan(CMeasLeaderHost* pHost, const QStringList& patterns)
{
  m_pHost = pHost;
  m_patterns = patterns;
  for (const QString& strPattern : patterns) {
    const QFileInfo pattern(strPattern);
    const QDir dir(pattern.path(), pattern.fileName(), QDir::Unsorted, QDir::Files | QDir::Readable);
    const QFileInfoList files = dir.entryInfoList();
    for (const QFileInfo& file : files) {
      const QString strTitle = file.completeBaseName();
      // After "/a/Sum.mlp" is registered, "/b/sum.mlp" from a later pattern is passed over. The
      // same test makes a repeated Scan add new titles only.
      const bool bKnown = std::any_of(m_modules.begin(), m_modules.end(), [&](const auto& pModule) {
        return pModule->m_strTitle.compare(strTitle, Qt::CaseInsensitive) == 0;
      });
      if (bKnown)
        continue;
      auto pModule = std::make_unique<CModule>();
      pModule->m_pLibrary = std::make_unique<QLibrary>(file.absoluteFilePath());
      // Qt 6.4 unmaps a library on the first unload of any QLibrary sharing it, even while another
      // document's registry still holds measurements made by it; kept mapped, its code stays valid.
      pModule->m_pLibrary->setLoadHints(QLibrary::PreventUnloadHint);
      if (!pModule->m_pLibrary->load())
        continue;
      pModule->m_pfnGetInfo =
          reinterpret_cast<BrelixMlGetInfoProc>(pModule->m_pLibrary->resolve(MEAS_EXPORT_GET_INFO));
      pModule->m_pfnNew = reinterpret_cast<BrelixMlNewProc>(pModule->m_pLibrary->resolve(MEAS_EXPORT_NEW));
      // The title is registered only past this point, so a file that lacks an entry point does not
      // block a usable file of the same title under a later pattern.
      if (!pModule->m_pfnGetInfo || !pModule->m_pfnNew) {
        pModule->m_pLibrary->unload();
        continue;
      }
      pModule->m_strTitle = strTitle;
      m_modules.push_back(std::move(pModule));
    }
  }
  return 0;
}

const CMeasLeaderRegistry::CModule* CMeasLeaderRegistry::FindModule(quint16 nLeaderId) const
{
  for (const auto& pModule : m_modules) {
    if (pModule->GetLeaderId() == nLeaderId)
      return pModule.get();
  }
  return nullptr;
}

CMeasurement* CMeasLeaderRegistry::CreateInstance(quint16 nLeaderId) const
{
  const CModule* pModule = FindModule(nLeaderId);
  if (!pModule || !m_pHost)
    return nullptr;
  return pModule->m_pfnNew(m_pHost);
}

QString CMeasLeaderRegistry::GetLeaderName(quint16 nLeaderId) const
{
  for (const auto& pModule : m_modules) {
    QString strName;
    if (pModule->GetLeaderId(&strName) == nLeaderId)
      return strName;
  }
  return CoreString(IDS_LEADER_NAME_UNKNOWN);
}

bool CMeasLeaderRegistry::GetInfo(int nIndex, quint16& nLeaderId, QString& strName) const
{
  if (nIndex < 0 || nIndex >= GetCount())
    return false;
  nLeaderId = m_modules[nIndex]->GetLeaderId(&strName);
  return true;
}

int CMeasLeaderRegistry::GetCount() const
{
  return static_cast<int>(m_modules.size());
}

QString CMeasLeaderRegistry::GetTitle(int nIndex) const
{
  if (nIndex < 0 || nIndex >= GetCount())
    return QString();
  return m_modules[nIndex]->m_strTitle;
}

// QLibrary's destructor does not unload, so each module is unloaded explicitly before its entry
// goes. Measurements must be gone by then; m_pHost and m_patterns stay as the last Scan set them.
void CMeasLeaderRegistry::FreeAll()
{
  for (auto& pModule : m_modules)
    pModule->m_pLibrary->unload();
  m_modules.clear();
}

QString CMeasLeaderRegistry::GetHelpFile(int nIndex) const
{
  if (nIndex < 0 || nIndex >= GetCount() || nIndex >= MEAS_HELP_LEADERS)
    return QString();
  const QString strFile = m_modules[nIndex]->m_strTitle + QStringLiteral(".html");
  for (const QString& strPattern : m_patterns) {
    const qsizetype nSlash = strPattern.lastIndexOf(QLatin1Char('/'));
    const QString strCandidate = (nSlash < 0 ? QString() : strPattern.left(nSlash + 1)) + strFile;
    if (QFileInfo::exists(strCandidate))
      return strCandidate;
  }
  return strFile;
}

QStringList CMeasLeaderRegistry::SearchPatterns(const QSettings& settings, const QString& strProgramDir)
{
  auto withSlash = [](QString strDir) {
    if (!strDir.isEmpty() && !strDir.endsWith(QLatin1Char('/')))
      strDir += QLatin1Char('/');
    return strDir;
  };
  // Without a base directory the leaders are looked for where they are installed, beside the
  // program's folder; the build tree keeps them in the program's folder, the second pattern.
  const QString strDefaultBase = QDir::cleanPath(strProgramDir + QStringLiteral("/../lib/wevo/leaders"));
  // The default applies only when the key is absent. A stored empty BaseDir stays empty, without a
  // slash, and the first pattern is then relative to the current directory.
  const QString strBaseDir = withSlash(settings.value(QStringLiteral("BaseDir"), strDefaultBase).toString());
  const QString strFilter =
      settings.value(QStringLiteral("Plugins/MeasLeaderFilter"), QStringLiteral("*.mlp")).toString();
  // The order matters: Scan keeps the first file of a title, so the base directory takes
  // precedence over the program's folder.
  return {strBaseDir + strFilter, withSlash(strProgramDir) + strFilter};
}

QStringList CMeasLeaderRegistry::DefaultSearchPatterns()
{
  const QSettings settings(QStringLiteral("Brelix"), QStringLiteral("Wevo"));
  return SearchPatterns(settings, QCoreApplication::applicationDirPath());
}
