#include "cli/commands/SetOutputCommand.h"

#include "cli/CliStrings.h"
#include "cli/setup/SetupNames.h"
#include "core/doc/WevoDoc.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputFactory.h"
#include "core/output/OutputMap.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"

#include <memory>

namespace {

const QString OPT_FILE = QStringLiteral("file");
const QString OPT_PRINTER = QStringLiteral("printer");
const QString OPT_SERIAL = QStringLiteral("serial");
const QString OPT_DISPLAY = QStringLiteral("display");
const QString OPT_REMOVE = QStringLiteral("remove");
const QString OPT_BAUD = QStringLiteral("baud");
const QString OPT_PARITY = QStringLiteral("parity");
const QString OPT_DATA_BITS = QStringLiteral("data-bits");
const QString OPT_STOP_BITS = QStringLiteral("stop-bits");
const QString OPT_AUTO_CLEAR = QStringLiteral("auto-clear");
const QString OPT_NO_AUTO_CLEAR = QStringLiteral("no-auto-clear");

// The kind each kind option makes.
OutputType KindOf(const QCommandLineParser& parser)
{
  if (parser.isSet(OPT_FILE))
    return OUTPUT_TYPE_FILE;
  if (parser.isSet(OPT_PRINTER))
    return OUTPUT_TYPE_PRINTER;
  if (parser.isSet(OPT_SERIAL))
    return OUTPUT_TYPE_SERIAL;
  return OUTPUT_TYPE_DISPLAY;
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
  parser.addOption({OPT_FILE, CliString(IDS_CLI_OPT_OUTPUT_FILE), QStringLiteral("PATH")});
  parser.addOption({OPT_PRINTER, CliString(IDS_CLI_OPT_OUTPUT_PRINTER), QStringLiteral("NAME")});
  parser.addOption({OPT_SERIAL, CliString(IDS_CLI_OPT_OUTPUT_SERIAL), QStringLiteral("PORT")});
  parser.addOption({OPT_BAUD, CliString(IDS_CLI_OPT_OUTPUT_BAUD), QStringLiteral("N")});
  parser.addOption({OPT_PARITY, CliString(IDS_CLI_OPT_OUTPUT_PARITY), QStringLiteral("P")});
  parser.addOption({OPT_DATA_BITS, CliString(IDS_CLI_OPT_OUTPUT_DATA_BITS), QStringLiteral("N")});
  parser.addOption({OPT_STOP_BITS, CliString(IDS_CLI_OPT_OUTPUT_STOP_BITS), QStringLiteral("N")});
  parser.addOption({OPT_DISPLAY, CliString(IDS_CLI_OPT_OUTPUT_DISPLAY), QStringLiteral("TITLE")});
  parser.addOption({OPT_AUTO_CLEAR, CliString(IDS_CLI_OPT_AUTO_CLEAR)});
  parser.addOption({OPT_NO_AUTO_CLEAR, CliString(IDS_CLI_OPT_NO_AUTO_CLEAR)});
  parser.addOption({OPT_REMOVE, CliString(IDS_CLI_OPT_REMOVE_OUTPUT)});
}

bool CSetOutputCommand::CheckOptions(const QCommandLineParser& parser, int& nExit) const
{
  const QStringList kinds = {OPT_FILE, OPT_PRINTER, OPT_SERIAL, OPT_DISPLAY, OPT_REMOVE};
  if (!OneAtMost(parser, kinds, nExit) || !OneAtMost(parser, {OPT_AUTO_CLEAR, OPT_NO_AUTO_CLEAR}, nExit))
    return false;
  bool bKind = false;
  for (const QString& strKind : kinds)
    bKind = bKind || parser.isSet(strKind);
  if (!bKind) {
    nExit = UsageError(CliString(IDS_CLI_OUTPUT_KIND_REQUIRED));
    return false;
  }
  // Options of one kind make no sense with another.
  for (const QString& strOption : {OPT_BAUD, OPT_PARITY, OPT_DATA_BITS, OPT_STOP_BITS}) {
    if (parser.isSet(strOption) && !parser.isSet(OPT_SERIAL)) {
      nExit = UsageError(CliString(IDS_CLI_OPTION_NEEDS).arg(strOption, OPT_SERIAL));
      return false;
    }
  }
  for (const QString& strOption : {OPT_AUTO_CLEAR, OPT_NO_AUTO_CLEAR}) {
    if (parser.isSet(strOption) && !parser.isSet(OPT_DISPLAY)) {
      nExit = UsageError(CliString(IDS_CLI_OPTION_NEEDS).arg(strOption, OPT_DISPLAY));
      return false;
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

  const OutputType nKind = KindOf(parser);
  std::unique_ptr<COutput> pNew;
  COutput* pOutput = pExisting;
  if (!pOutput || pOutput->GetType() != nKind) {
    pNew = CreateOutput(nKind);
    pNew->m_strName = strKey;
    pOutput = pNew.get();
  }
  QString strError;
  switch (nKind) {
  case OUTPUT_TYPE_FILE:
    if (parser.value(OPT_FILE).isEmpty())
      return Refuse(CliString(IDS_CLI_BAD_VALUE).arg(OPT_FILE, QString()));
    static_cast<CFileOutput*>(pOutput)->m_strFileName = parser.value(OPT_FILE);
    break;
  case OUTPUT_TYPE_PRINTER:
    static_cast<CPrinterOutput*>(pOutput)->m_strPrinterName = parser.value(OPT_PRINTER);
    break;
  case OUTPUT_TYPE_SERIAL:
    if (!ApplySerial(parser, *pOutput, strError))
      return Refuse(strError);
    break;
  case OUTPUT_TYPE_DISPLAY: {
    auto* pDisplay = static_cast<CDisplayOutput*>(pOutput);
    pDisplay->SetTitle(parser.value(OPT_DISPLAY));
    if (parser.isSet(OPT_AUTO_CLEAR) || parser.isSet(OPT_NO_AUTO_CLEAR))
      pDisplay->m_bAutoClear = parser.isSet(OPT_AUTO_CLEAR) ? 1 : 0;
    break;
  }
  }
  // An output of another kind takes the old one's place under its name.
  if (pNew) {
    if (pExisting && outputs.Remove(strKey) == 0)
      delete pExisting;
    if (outputs.Add(pNew.get()))
      pNew.release();
  }
  outputs.SetModified(true);
  return CLI_EXIT_OK;
}

bool CSetOutputCommand::ApplySerial(const QCommandLineParser& parser, COutput& output, QString& strError)
{
  auto& serial = static_cast<CSerialOutput&>(output);
  const QString strPort = parser.value(OPT_SERIAL);
  if (strPort.isEmpty()) {
    strError = CliString(IDS_CLI_BAD_VALUE).arg(OPT_SERIAL, QString());
    return false;
  }
  quint32 nBaud = serial.m_nBaudRate;
  if (parser.isSet(OPT_BAUD)) {
    bool bOk = false;
    nBaud = parser.value(OPT_BAUD).toUInt(&bOk, 10);
    if (!bOk || !CSetupNames::OutputSpeeds().contains(nBaud)) {
      strError = CliString(IDS_CLI_BAD_CHOICE)
                     .arg(OPT_BAUD, parser.value(OPT_BAUD), CSetupNames::Join(CSetupNames::OutputSpeeds()));
      return false;
    }
  }
  int nParity = serial.m_nParity;
  if (parser.isSet(OPT_PARITY)) {
    nParity = CSetupNames::Code(SETUP_PARITY, parser.value(OPT_PARITY));
    if (nParity < 0) {
      strError = CliString(IDS_CLI_BAD_PARITY).arg(parser.value(OPT_PARITY));
      return false;
    }
  }
  int nDataBits = serial.m_nDataBits;
  if (parser.isSet(OPT_DATA_BITS)) {
    nDataBits = parser.value(OPT_DATA_BITS) == QLatin1String("7")   ? 7
                : parser.value(OPT_DATA_BITS) == QLatin1String("8") ? 8
                                                                    : -1;
    if (nDataBits < 0) {
      strError = CliString(IDS_CLI_BAD_CHOICE)
                     .arg(OPT_DATA_BITS, parser.value(OPT_DATA_BITS), CSetupNames::Join({7, 8}));
      return false;
    }
  }
  int nStopBits = serial.m_nStopBits;
  if (parser.isSet(OPT_STOP_BITS)) {
    nStopBits = CSetupNames::Code(SETUP_STOP_BITS, parser.value(OPT_STOP_BITS));
    if (nStopBits < 0) {
      strError = CliString(IDS_CLI_BAD_CHOICE)
                     .arg(OPT_STOP_BITS, parser.value(OPT_STOP_BITS),
                          CSetupNames::Join(CSetupNames::Names(SETUP_STOP_BITS)));
      return false;
    }
  }
  serial.m_strPort = strPort;
  serial.m_nBaudRate = nBaud;
  serial.m_nParity = static_cast<quint8>(nParity);
  serial.m_nDataBits = static_cast<quint8>(nDataBits);
  serial.m_nStopBits = static_cast<quint8>(nStopBits);
  return true;
}
