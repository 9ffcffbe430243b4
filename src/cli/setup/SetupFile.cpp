#include "cli/setup/SetupFile.h"

#include "cli/CliStrings.h"
#include "core/CoreStrings.h"
#include "core/doc/Archive.h"
#include "core/doc/ArchiveException.h"
#include "core/doc/RegularFile.h"
#include "core/doc/WevoDoc.h"

#include <QFile>

namespace {

// The file's first text is the signature. The document reports a wrong one with the cause of an
// unknown output type, and a short file as one that ends early, so the signature is looked at
// once more to tell them apart.
bool HasSignature(const QString& strPath)
{
  QFile file;
  QString strError;
  if (OpenRegularFile(file, strPath, strError) != 0)
    return false;
  try {
    CArchive ar(&file, ARCHIVE_LOAD, strPath);
    QString strSignature;
    ar >> strSignature;
    return strSignature == QLatin1String(DOC_SIGNATURE);
  } catch (const CArchiveException&) {
    return false;
  }
}

} // namespace

bool CSetupFile::Load(CWevoDoc& doc, const QString& strPath, QString& strError)
{
  QFile file;
  QString strWhy;
  if (OpenRegularFile(file, strPath, strWhy) != 0) {
    strError = CliString(IDS_CLI_CANNOT_LOAD).arg(strPath, strWhy);
    return false;
  }
  try {
    CArchive ar(&file, ARCHIVE_LOAD, strPath);
    doc.Serialize(ar);
  } catch (const CArchiveException& e) {
    // The document has told the user about an unknown leader already.
    strError = e.m_cause == CArchiveException::badClass
                   ? QString()
                   : DescribeLoadError(e.m_cause, strPath,
                                       e.m_nTextLength > 0 ? CWevoDoc::DescribeTextTooLong(e.m_nTextLength)
                                                           : QString());
    return false;
  }
  return true;
}

bool CSetupFile::Save(CWevoDoc& doc, const QString& strPath, QString& strError)
{
  if (doc.OnSaveDocument(strPath))
    return true;
  strError = CliString(IDS_CLI_CANNOT_WRITE_WHY).arg(strPath, doc.GetSaveError());
  return false;
}

QString CSetupFile::DescribeLoadError(int nCause, const QString& strPath, const QString& strDetail)
{
  QString strWhy;
  if (!strDetail.isEmpty()) {
    strWhy = strDetail;
  } else if (nCause == DOC_LOAD_ERROR_NOT_REGULAR) {
    strWhy = CoreString(IDS_NOT_REGULAR_FILE);
  } else if (nCause == DOC_LOAD_ERROR_FILE) {
    QFile file;
    OpenRegularFile(file, strPath, strWhy);
  } else if (!HasSignature(strPath)) {
    // Whatever stopped the reading, a file without the signature is no set-up at all.
    strWhy = CliString(IDS_CLI_LOAD_SIGNATURE);
  } else if (nCause == CArchiveException::endOfFile) {
    strWhy = CliString(IDS_CLI_LOAD_EOF);
  } else if (nCause == CArchiveException::badSchema) {
    strWhy = CliString(IDS_CLI_LOAD_OUTPUT_TYPE);
  } else if (nCause == CArchiveException::badClass) {
    strWhy = CliString(IDS_CLI_LOAD_LEADER);
  } else {
    strWhy = QString::fromLatin1(CArchiveException(nCause).what());
  }
  return CliString(IDS_CLI_CANNOT_LOAD).arg(strPath, strWhy);
}
