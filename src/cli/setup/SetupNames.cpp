/*
 * Translates between stored codes and their words, and supplies the lists of speeds and refresh
 * rates. Name, Code and Names all walk the one list that Table returns, so a new entry there
 * serves both directions at once. The lists are static locals, built on first use and handed out
 * by reference for the rest of the run. Join turns such a list into one readable text.
 */
#include "cli/setup/SetupNames.h"

#include "cli/CliStrings.h"

#include <utility>

namespace {

using CNamedCodes = QList<std::pair<int, QString>>;

const CNamedCodes& Table(SetupVocabulary nVocabulary)
{
  static const CNamedCodes parity = {
      {0, QStringLiteral("none")}, {1, QStringLiteral("odd")}, {2, QStringLiteral("even")}};
  static const CNamedCodes stopBits = {
      {0, QStringLiteral("1")}, {1, QStringLiteral("1.5")}, {2, QStringLiteral("2")}};
  static const CNamedCodes outputTypes = {{1, QStringLiteral("file")},
                                          {2, QStringLiteral("serial")},
                                          {3, QStringLiteral("printer")},
                                          {4, QStringLiteral("display")}};
  static const CNamedCodes scaleFlags = {
      {1, QStringLiteral("configured")}, {2, QStringLiteral("detected")}, {8, QStringLiteral("show")}};
  switch (nVocabulary) {
  case SETUP_PARITY:
    return parity;
  case SETUP_STOP_BITS:
    return stopBits;
  case SETUP_OUTPUT_TYPE:
    return outputTypes;
  case SETUP_SCALE_FLAG:
    // The flags are returned below the switch, so that every path ends in a return, even for a
    // value outside the enum.
    break;
  }
  return scaleFlags;
}

} // namespace

QString CSetupNames::Name(SetupVocabulary nVocabulary, int nCode)
{
  for (const auto& [nEntry, strName] : Table(nVocabulary)) {
    if (nEntry == nCode)
      return strName;
  }
  return QString();
}

int CSetupNames::Code(SetupVocabulary nVocabulary, const QString& strName)
{
  for (const auto& [nEntry, strEntry] : Table(nVocabulary)) {
    if (strEntry.compare(strName, Qt::CaseInsensitive) == 0)
      return nEntry;
  }
  // No table holds -1, so it cannot be mistaken for a code; 0 could, being parity "none".
  return -1;
}

QStringList CSetupNames::Names(SetupVocabulary nVocabulary)
{
  QStringList names;
  for (const auto& entry : Table(nVocabulary))
    names.append(entry.second);
  return names;
}

const QList<quint32>& CSetupNames::LineSpeeds()
{
  static const QList<quint32> speeds = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
  return speeds;
}

const QList<quint32>& CSetupNames::OutputSpeeds()
{
  static const QList<quint32> speeds = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                        19200, 38400, 56000, 57600, 115200, 128000, 256000};
  return speeds;
}

const QList<quint32>& CSetupNames::RefreshRates()
{
  static const QList<quint32> rates = {250, 500, 1000, 2000, 5000, 10000, 30000};
  return rates;
}

QString CSetupNames::Join(const QStringList& list)
{
  // An empty list has no last() to take, and a single value needs no joining word.
  if (list.size() < 2)
    return list.join(QString());
  // 300, 600 and 1200 give "300, 600" as the first argument and "1200" as the second.
  return CliString(IDS_CLI_LIST_OR).arg(list.mid(0, list.size() - 1).join(QStringLiteral(", ")), list.last());
}

QString CSetupNames::Join(const QList<quint32>& list)
{
  QStringList texts;
  for (quint32 nValue : list)
    texts.append(QString::number(nValue));
  return Join(texts);
}
