#include "NewCommand.h"

#include "CliStrings.h"
#include "LineOptions.h"
#include "doc/Archive.h"
#include "doc/WevoDoc.h"
#include "line/IndicatorLine.h"

#include <QBuffer>

namespace {

// Offset of the on-line flag in the line's settings record: it follows the 32-bit EOL delay.
constexpr int LINE_RECORD_ONLINE_OFFSET = 4;

// The line keeps no on-line flag apart from an open port, except after loading a file, so the
// flag is set the way a file sets it: the line's own settings record is stored, its flag word
// set, and loaded back. The port stays closed.
void MarkStoredOnline(CIndicatorLine& line)
{
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    CArchive store(&buffer, ARCHIVE_STORE);
    line.Serialize(store);
  }
  QByteArray record = buffer.data();
  record[LINE_RECORD_ONLINE_OFFSET] = 1;
  QBuffer loadBuffer(&record);
  loadBuffer.open(QIODevice::ReadOnly);
  CArchive load(&loadBuffer, ARCHIVE_LOAD);
  line.Serialize(load);
}

} // namespace

QString CNewCommand::Summary() const
{
  return QStringLiteral(
      "Writes a new set-up file: line settings, 99 free scales, no outputs or measurements.");
}

void CNewCommand::AddOptions(QCommandLineParser& parser)
{
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The set-up file to write (.rv3)."));
  CLineOptions::AddTo(parser);
  parser.addOption(
      {QStringLiteral("online"), QStringLiteral("Store the line as on-line, so it opens with the file.")});
}

int CNewCommand::Execute(const QCommandLineParser& parser)
{
  QStringList files;
  int nExit = CLI_EXIT_USAGE;
  if (!TakePositionals(parser, 1, files, nExit))
    return nExit;

  // An empty set-up needs no measurement leaders.
  CWevoDoc doc{QStringList()};
  QString strError;
  if (!CLineOptions::ApplyTo(parser, doc.GetLine(), strError))
    return UsageError(strError);
  if (parser.isSet(QStringLiteral("online")))
    MarkStoredOnline(doc.GetLine());
  if (!doc.OnSaveDocument(files.first()))
    return Failure(CliString(IDS_CLI_CANNOT_WRITE).arg(files.first()));
  return CLI_EXIT_OK;
}
