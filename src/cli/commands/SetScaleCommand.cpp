/*
 * Configures, edits or frees the indicator slot at one address. Change takes the slot from the
 * document and neither creates nor deletes it; the SCALE_CONFIGURED flag tells whether it is in
 * use. Whatever can be refused is checked before the first field is written, so a refused change
 * leaves the slot as it was.
 */
#include "cli/commands/SetScaleCommand.h"

#include "cli/CliStrings.h"
#include "cli/setup/SetupNames.h"
#include "core/doc/Scale.h"
#include "core/doc/ScaleTable.h"
#include "core/doc/WevoDoc.h"

QString CSetScaleCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_SET_SCALE);
}

QString CSetScaleCommand::KeyHelp() const
{
  return CliString(IDS_CLI_ARG_ADDRESS);
}

void CSetScaleCommand::AddObjectOptions(QCommandLineParser& parser)
{
  parser.addOption({QStringLiteral("name"), CliString(IDS_CLI_OPT_SCALE_NAME), QStringLiteral("TEXT")});
  parser.addOption({QStringLiteral("refresh"), CliString(IDS_CLI_OPT_REFRESH), QStringLiteral("MS")});
  parser.addOption({QStringLiteral("show"), CliString(IDS_CLI_OPT_SHOW)});
  parser.addOption({QStringLiteral("hide"), CliString(IDS_CLI_OPT_HIDE)});
  parser.addOption({QStringLiteral("remove"), CliString(IDS_CLI_OPT_REMOVE_SCALE)});
}

bool CSetScaleCommand::CheckOptions(const QCommandLineParser& parser, int& nExit) const
{
  // --show, --hide and --remove exclude one another. --name and --refresh are only barred from
  // going with --remove, so they may be combined with each other and with --show or --hide.
  return OneAtMost(parser, {QStringLiteral("show"), QStringLiteral("hide"), QStringLiteral("remove")},
                   nExit) &&
         OneAtMost(parser, {QStringLiteral("name"), QStringLiteral("remove")}, nExit) &&
         OneAtMost(parser, {QStringLiteral("refresh"), QStringLiteral("remove")}, nExit);
}

int CSetScaleCommand::Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString& strKey)
{
  // Addresses are written with two digits ("05"); the leading zero is optional.
  bool bOk = false;
  const int nAddress = strKey.toInt(&bOk, 10);
  // A text that is not a number never reaches GetScale, and a null slot is refused with the same
  // message.
  CScale* pScale = bOk ? doc.GetScale(nAddress) : nullptr;
  if (!pScale)
    return Refuse(CliString(IDS_CLI_BAD_ADDRESS).arg(strKey));
  // Messages show the two-digit form whatever was typed: 5 and 05 both give "05".
  const QString strAddress = QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0'));

  if (parser.isSet(QStringLiteral("remove"))) {
    // Freeing a slot that is not in use is refused, so it does not count as a change.
    if (!(pScale->m_nFlags & SCALE_CONFIGURED))
      return Refuse(CliString(IDS_CLI_SCALE_NOT_CONFIGURED).arg(strAddress));
    // As the Scales page frees an address: name, rate and position stay for a later use.
    pScale->m_nFlags &= ~(SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
    doc.GetScaleTable().SetModified(1);
    return CLI_EXIT_OK;
  }

  // Without --refresh the slot keeps its present rate, which is not checked against the list of
  // choices.
  quint32 nRefreshMs = pScale->m_nRefreshMs;
  if (parser.isSet(QStringLiteral("refresh"))) {
    const QString strRefresh = parser.value(QStringLiteral("refresh"));
    nRefreshMs = strRefresh.toUInt(&bOk, 10);
    if (!bOk || !CSetupNames::RefreshRates().contains(nRefreshMs))
      return Refuse(
          CliString(IDS_CLI_BAD_CHOICE)
              .arg(QStringLiteral("refresh"), strRefresh, CSetupNames::Join(CSetupNames::RefreshRates())));
  }
  // A newly configured indicator shows its display, as the Scales page's Add proposes.
  bool bShow = !(pScale->m_nFlags & SCALE_CONFIGURED) || (pScale->m_nFlags & SCALE_SHOW_DISPLAY);
  // An explicit option overrules the default. A configured slot with a hidden display stays hidden
  // unless --show is given, while a freed slot shows its display again unless --hide is given.
  if (parser.isSet(QStringLiteral("show")))
    bShow = true;
  else if (parser.isSet(QStringLiteral("hide")))
    bShow = false;

  if (parser.isSet(QStringLiteral("name")))
    pScale->m_strName = parser.value(QStringLiteral("name"));
  pScale->m_nRefreshMs = nRefreshMs;
  // The flag is set on every pass, so adding an indicator and editing one share the same path.
  pScale->m_nFlags |= SCALE_CONFIGURED;
  if (bShow)
    pScale->m_nFlags |= SCALE_SHOW_DISPLAY;
  else
    pScale->m_nFlags &= ~SCALE_SHOW_DISPLAY;
  doc.GetScaleTable().SetModified(1);
  return CLI_EXIT_OK;
}
