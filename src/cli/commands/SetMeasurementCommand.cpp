/*
 * Adds, changes or removes one named measurement of a loaded set-up, and lists the settings that
 * leaders offer as extra help text. CheckOptions turns down contradictory options first, then
 * Change edits the document in memory, and the base class saves it only when Change returns
 * CLI_EXIT_OK. Inside Change a new measurement belongs to a unique_ptr until the map takes it, so
 * a refusal on the way frees it. Settings are reached through CMeasSettings, an interface a
 * measurement may or may not implement.
 */
#include "cli/commands/SetMeasurementCommand.h"

#include "cli/CliStrings.h"
#include "cli/setup/LeaderLookup.h"
#include "core/doc/MissingOutputs.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"

#include <memory>

namespace {

const QString OPT_LEADER = QStringLiteral("leader");
const QString OPT_SET = QStringLiteral("set");
const QString OPT_REMOVE = QStringLiteral("remove");

// The settings a leader offers, one "  key  help" line each; a line saying so when it has none.
QString LeaderSettingsText(const CMeasLeaderRegistry& leaders, quint16 nLeaderId, const QString& strLeader)
{
  // The settings are asked of a live instance, made just for this and freed on return. A null
  // pointer stays null through the cast, so it ends in the same "no settings" line.
  const std::unique_ptr<CMeasurement> pMeasurement(leaders.CreateInstance(nLeaderId));
  const auto* pSettings = dynamic_cast<const CMeasSettings*>(pMeasurement.get());
  if (!pSettings)
    return CliString(IDS_CLI_LEADER_NO_SETTINGS).arg(strLeader);
  QString strText = CliString(IDS_CLI_LEADER_SETTINGS).arg(strLeader);
  // Keys are padded to 12 columns so the help texts line up; a longer key is kept whole and pushes
  // its help to the right.
  for (const QString& strKey : pSettings->GetSettingKeys())
    strText += QStringLiteral("  %1  %2\n").arg(strKey.leftJustified(12), pSettings->GetSettingHelp(strKey));
  return strText;
}

} // namespace

QString CSetMeasurementCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_SET_MEASUREMENT);
}

QString CSetMeasurementCommand::KeyHelp() const
{
  return CliString(IDS_CLI_ARG_MEASUREMENT_NAME);
}

void CSetMeasurementCommand::AddObjectOptions(QCommandLineParser& parser)
{
  parser.addOption({OPT_LEADER, CliString(IDS_CLI_OPT_LEADER), QStringLiteral("LEADER")});
  parser.addOption({OPT_SET, CliString(IDS_CLI_OPT_SET), QStringLiteral("KEY=VALUE")});
  parser.addOption({OPT_REMOVE, CliString(IDS_CLI_OPT_REMOVE_MEASUREMENT)});
}

bool CSetMeasurementCommand::CheckOptions(const QCommandLineParser& parser, int& nExit) const
{
  // Two pairs are checked instead of one set of three because --leader and --set may be combined,
  // while --remove goes with neither. The && stops at the first clash, so only one usage error is
  // reported.
  return OneAtMost(parser, {OPT_LEADER, OPT_REMOVE}, nExit) &&
         OneAtMost(parser, {OPT_SET, OPT_REMOVE}, nExit);
}

int CSetMeasurementCommand::Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString& strKey)
{
  CMeasurementMap& measurements = doc.GetMeasurements();
  CMeasurement* pExisting = measurements.Find(strKey);
  if (parser.isSet(OPT_REMOVE)) {
    if (!pExisting)
      return Refuse(CliString(IDS_CLI_NO_SUCH_MEASUREMENT).arg(strKey));
    // The pointer from Find is kept, so the object can still be deleted once the map no longer
    // lists it.
    measurements.Remove(strKey);
    delete pExisting;
    return CLI_EXIT_OK;
  }
  if (strKey.isEmpty())
    return Refuse(CliString(IDS_CLI_NAME_NEEDED));

  const CMeasLeaderRegistry& leaders = doc.GetLeaders();
  std::unique_ptr<CMeasurement> pNew;
  CMeasurement* pMeasurement = pExisting;
  if (parser.isSet(OPT_LEADER)) {
    const QString strLeader = parser.value(OPT_LEADER);
    // The instance is made before it is known to be needed, because its leader id is what gets
    // compared with the existing measurement's.
    pNew.reset(CLeaderLookup::Create(leaders, strLeader));
    if (!pNew)
      return Refuse(CLeaderLookup::UnknownText(leaders, strLeader));
    // The same leader keeps the measurement and its settings; another one starts afresh.
    if (pExisting && pExisting->GetLeaderId() == pNew->GetLeaderId())
      pNew.reset();
    else
      pMeasurement = pNew.get();
  } else if (!pExisting) {
    return Refuse(CliString(IDS_CLI_LEADER_REQUIRED).arg(strKey));
  }
  // pMeasurement cannot be null here: it is the existing measurement or the new one, and the case
  // with neither has returned above.
  pMeasurement->m_strName = strKey;

  const QStringList assignments = parser.values(OPT_SET);
  // The cast gives null for a measurement without settings. That is refused only when --set was
  // given; otherwise the loop below has nothing to do and pSettings is not used.
  auto* pSettings = dynamic_cast<CMeasSettings*>(pMeasurement);
  if (!assignments.isEmpty() && !pSettings)
    return Refuse(
        CliString(IDS_CLI_NO_SETTINGS_BY_NAME).arg(leaders.GetLeaderName(pMeasurement->GetLeaderId())));
  // A refused one ends the command before anything is saved, so the file stays as it was.
  for (const QString& strAssignment : assignments) {
    // Only the first '=' splits: KEY=a=b gives the key KEY and the value a=b, and KEY= gives an
    // empty value. A text without '=' (-1) or with nothing before it (0) is refused.
    const qsizetype nEquals = strAssignment.indexOf(QLatin1Char('='));
    if (nEquals <= 0)
      return Refuse(CliString(IDS_CLI_BAD_VALUE).arg(OPT_SET, strAssignment));
    QString strError;
    if (!pSettings->SetSetting(strAssignment.left(nEquals), strAssignment.mid(nEquals + 1), strError))
      return Refuse(strError);
  }
  // A measurement whose records would go nowhere is refused here; only old files may hold one.
  const QString strMissing = CMissingOutputs::Find(doc, *pMeasurement);
  if (!strMissing.isEmpty()) {
    // The names choose the wording: a document without outputs gets a message of its own,
    // otherwise the existing names are listed as the choices.
    const QStringList outputs = CMissingOutputs::OutputNames(doc);
    return Refuse(outputs.isEmpty() ? CliString(IDS_CLI_NO_OUTPUTS_FOR).arg(strKey, strMissing)
                                    : CliString(IDS_CLI_NO_SUCH_OUTPUT_FOR)
                                          .arg(strKey, strMissing, outputs.join(QStringLiteral(", "))));
  }
  // A measurement of another leader takes the old one's place under its name.
  if (pNew) {
    // The old entry has to leave before Add, since both measurements go by the same name.
    if (pExisting && measurements.Remove(strKey) == 0)
      delete pExisting;
    // Ownership is given up only after Add returned true; until then pNew is the one that frees
    // the measurement.
    if (measurements.Add(pNew.get()))
      pNew.release();
  }
  // Settings changed in place do not pass through Add or Remove, so the map is marked explicitly.
  measurements.SetModified(true);
  return CLI_EXIT_OK;
}

QString CSetMeasurementCommand::HelpAppendix(const QCommandLineParser& parser) const
{
  // The leaders are scanned as for a set-up, with a document of their own to make measurements.
  CWevoDoc doc(CMeasLeaderRegistry::DefaultSearchPatterns());
  const CMeasLeaderRegistry& leaders = doc.GetLeaders();
  QString strText;
  for (int nIndex = 0; nIndex < leaders.GetCount(); ++nIndex) {
    quint16 nLeaderId = 0;
    QString strLeader;
    if (!leaders.GetInfo(nIndex, nLeaderId, strLeader))
      continue;
    // With --leader only the leader of that name is listed, whatever its letter case; without it
    // no leader is filtered out.
    if (parser.isSet(OPT_LEADER) && strLeader.compare(parser.value(OPT_LEADER), Qt::CaseInsensitive) != 0)
      continue;
    strText += QLatin1Char('\n') + LeaderSettingsText(leaders, nLeaderId, strLeader);
  }
  // Each listed leader adds at least a line break, so an empty text means that none matched
  // --leader or that none was found.
  if (strText.isEmpty())
    strText = QLatin1Char('\n') +
              (parser.isSet(OPT_LEADER) ? CLeaderLookup::UnknownText(leaders, parser.value(OPT_LEADER))
                                        : CliString(IDS_CLI_NO_LEADERS_FOUND)) +
              QLatin1Char('\n');
  return strText;
}
