/*
 * Adds, changes or removes one named output of a set-up, driven by the field tables of
 * COutputFields. The first field of a kind doubles as the option that picks the kind, and the same
 * tables register the options, tell which may go together and say how a text becomes a value.
 * Change relies on CheckOptions having let through exactly one kind or --remove. It gathers all
 * values first, then edits the existing output or builds a replacement.
 */
#include "cli/commands/SetOutputCommand.h"

#include "cli/CliStrings.h"
#include "cli/setup/OutputFields.h"
#include "cli/setup/SetupNames.h"
#include "core/doc/WevoDoc.h"
#include "core/output/Output.h"
#include "core/output/OutputFactory.h"
#include "core/output/OutputMap.h"

#include <memory>
#include <utility>

namespace {

const QString OPT_REMOVE = QStringLiteral("remove");

// The kinds in the order their options are listed.
const QList<int>& Kinds()
{
  static const QList<int> kinds = {OUTPUT_TYPE_FILE, OUTPUT_TYPE_PRINTER, OUTPUT_TYPE_SERIAL,
                                   OUTPUT_TYPE_DISPLAY};
  return kinds;
}

// The option that picks a kind: the one of its first field.
QString KindOption(int nType)
{
  // first() needs a non-empty list, so each kind in Kinds() must have at least one field, and that
  // field must have an option.
  return COutputFields::Of(nType).first().strOption;
}

QString NoOption(const COutputField& field)
{
  // For instance auto-clear gives no-auto-clear, which the parser treats as an option of its own.
  return QStringLiteral("no-") + field.strOption;
}

// The options that set a field: none, its own, or a switch's two.
QStringList FieldOptions(const COutputField& field)
{
  if (field.strOption.isEmpty())
    return {};
  if (field.nKind == OUTPUT_FIELD_SWITCH)
    return {field.strOption, NoOption(field)};
  return {field.strOption};
}

// The kind each kind option makes.
int KindOf(const QCommandLineParser& parser)
{
  for (int nType : Kinds()) {
    if (parser.isSet(KindOption(nType)))
      return nType;
  }
  // CheckOptions demands a kind option unless --remove is set, and Change deals with --remove
  // before it calls this, so Change gets its kind from the loop.
  return OUTPUT_TYPE_DISPLAY;
}

// The value an option gives a field, as the field's accessor takes it; false with the refusal in
// strError.
bool OptionValue(const QCommandLineParser& parser, const COutputField& field, QJsonValue& value,
                 QString& strError)
{
  if (field.nKind == OUTPUT_FIELD_SWITCH) {
    // Change calls this only for a field with one of its options set, so if the positive form is
    // missing, the "no-" form was given.
    value = parser.isSet(field.strOption) ? 1 : 0;
    return true;
  }
  const QString strText = parser.value(field.strOption);
  switch (field.nKind) {
  case OUTPUT_FIELD_PATH:
    if (strText.isEmpty()) {
      strError = CliString(IDS_CLI_BAD_VALUE).arg(field.strOption, QString());
      return false;
    }
    value = strText;
    return true;
  case OUTPUT_FIELD_NUMBER: {
    bool bOk = false;
    const quint32 nValue = strText.toUInt(&bOk, 10);
    // A text that is not a decimal number and a number outside the field's choices get the same
    // refusal, which lists the choices.
    if (!bOk || !field.choices.contains(nValue)) {
      strError =
          CliString(IDS_CLI_BAD_CHOICE).arg(field.strOption, strText, CSetupNames::Join(field.choices));
      return false;
    }
    // QJsonValue has constructors for int, qint64 and double but none for unsigned numbers, so a
    // quint32 would be ambiguous. A qint64 holds its whole range unchanged.
    value = static_cast<qint64>(nValue);
    return true;
  }
  case OUTPUT_FIELD_CODE: {
    const int nCode = CSetupNames::Code(field.nVocabulary, strText);
    // A negative code marks a name that the field's vocabulary does not have.
    if (nCode < 0) {
      // The parity is refused in the words the line's option uses.
      strError =
          field.nVocabulary == SETUP_PARITY
              ? CliString(IDS_CLI_BAD_PARITY).arg(strText)
              : CliString(IDS_CLI_BAD_CHOICE)
                    .arg(field.strOption, strText, CSetupNames::Join(CSetupNames::Names(field.nVocabulary)));
      return false;
    }
    value = nCode;
    return true;
  }
  default:
    // Other kinds of field take the text as it is, even when it is empty.
    value = strText;
    return true;
  }
}

} // namespace

QString CSetOutputCommand::Summary() const
{
  return CliString(IDS_CLI_SUMMARY_SET_OUTPUT);
}

QString CSetOutputCommand::KeyHelp() const
{
  return CliString(IDS_CLI_ARG_OUTPUT_NAME);
}

void CSetOutputCommand::AddObjectOptions(QCommandLineParser& parser)
{
  for (int nType : Kinds()) {
    for (const COutputField& field : COutputFields::Of(nType)) {
      // A field without an option cannot be set from the command line, so there is nothing to
      // register.
      if (field.strOption.isEmpty())
        continue;
      if (field.nKind == OUTPUT_FIELD_SWITCH) {
        parser.addOption({field.strOption, CliString(field.nHelp)});
        parser.addOption({NoOption(field), CliString(field.nNoHelp)});
      } else {
        parser.addOption({field.strOption, CliString(field.nHelp), field.strValueName});
      }
    }
  }
  parser.addOption({OPT_REMOVE, CliString(IDS_CLI_OPT_REMOVE_OUTPUT)});
}

bool CSetOutputCommand::CheckOptions(const QCommandLineParser& parser, int& nExit) const
{
  QStringList kinds;
  for (int nType : Kinds())
    kinds << KindOption(nType);
  kinds << OPT_REMOVE;
  // --remove sits in the same list as the kinds, so both two kinds and a kind with --remove are
  // refused.
  if (!OneAtMost(parser, kinds, nExit))
    return false;
  for (int nType : Kinds()) {
    for (const COutputField& field : COutputFields::Of(nType)) {
      if (field.nKind == OUTPUT_FIELD_SWITCH && !OneAtMost(parser, FieldOptions(field), nExit))
        return false;
    }
  }
  bool bKind = false;
  for (const QString& strKind : kinds)
    bKind = bKind || parser.isSet(strKind);
  if (!bKind) {
    nExit = UsageError(CliString(IDS_CLI_OUTPUT_KIND_REQUIRED));
    return false;
  }
  // Options of one kind make no sense with another.
  for (int nType : Kinds()) {
    const QList<COutputField>& fields = COutputFields::Of(nType);
    // The loop starts at 1 because field 0 is the kind option itself. With --remove no kind is
    // set, so a further field option is refused here too. Kinds must not share option names: an
    // option of two kinds would be refused whichever kind was picked.
    for (qsizetype nField = 1; nField < fields.size(); ++nField) {
      for (const QString& strOption : FieldOptions(fields.at(nField))) {
        if (parser.isSet(strOption) && !parser.isSet(KindOption(nType))) {
          nExit = UsageError(CliString(IDS_CLI_OPTION_NEEDS).arg(strOption, KindOption(nType)));
          return false;
        }
      }
    }
  }
  return true;
}

int CSetOutputCommand::Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString& strKey)
{
  COutputMap& outputs = doc.GetOutputs();
  COutput* pExisting = outputs.Find(strKey);
  if (parser.isSet(OPT_REMOVE)) {
    if (!pExisting)
      return Refuse(CliString(IDS_CLI_NO_SUCH_OUTPUT).arg(strKey));
    outputs.Remove(strKey);
    delete pExisting;
    return CLI_EXIT_OK;
  }
  if (strKey.isEmpty())
    return Refuse(CliString(IDS_CLI_NAME_NEEDED));

  // Every value is checked before the output changes; what is not given stays as it was.
  const int nKind = KindOf(parser);
  // The pointers refer to fields in the list that Of() returns, so that list has to stay alive
  // until the pSet loop below is done.
  QList<std::pair<const COutputField*, QJsonValue>> values;
  for (const COutputField& field : COutputFields::Of(nKind)) {
    const QStringList options = FieldOptions(field);
    bool bSet = false;
    for (const QString& strOption : options)
      bSet = bSet || parser.isSet(strOption);
    if (!bSet)
      continue;
    QJsonValue value;
    QString strError;
    if (!OptionValue(parser, field, value, strError))
      return Refuse(strError);
    values.append({&field, value});
  }

  std::unique_ptr<COutput> pNew;
  COutput* pOutput = pExisting;
  // A new output is made when the name is free or its output has another kind. With --file on a
  // printer's name, for example, the new output gets only what CreateOutput sets and the options
  // given; nothing is copied from the old one.
  if (!pOutput || pOutput->GetType() != nKind) {
    pNew = CreateOutput(nKind);
    pNew->m_strName = strKey;
    pOutput = pNew.get();
  }
  for (const auto& [pField, value] : values)
    pField->pSet(*pOutput, value);
  // An output of another kind takes the old one's place under its name.
  if (pNew) {
    // The old entry leaves first so that its name is free for Add.
    if (pExisting && outputs.Remove(strKey) == 0)
      delete pExisting;
    // pNew stays the owner until Add has returned true; releasing it earlier would leave a
    // rejected output with no owner.
    if (outputs.Add(pNew.get()))
      pNew.release();
  }
  // Values set on an existing output do not pass through the map, so the map is marked here.
  outputs.SetModified(true);
  return CLI_EXIT_OK;
}
