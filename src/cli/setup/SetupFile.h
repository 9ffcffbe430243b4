#pragma once

#include <QString>

class CWevoDoc;

// Set-up files as the commands read them, with messages that name what is wrong.
class CSetupFile
{
public:
  // Reads strPath into a freshly made doc without opening the port or the outputs; false with
  // the message in strError. Messages the document shows through its prompt while loading (an
  // unknown measurement leader) come first; strError is then empty.
  static bool Load(CWevoDoc& doc, const QString& strPath, QString& strError);
  // Writes doc to strPath as the document saves itself: a failure leaves the old file as it was;
  // false with "Cannot write PATH: why" in strError (a path that is no regular file is refused).
  static bool Save(CWevoDoc& doc, const QString& strPath, QString& strError);
  // "Cannot load PATH: why" for a CArchiveException cause, DOC_LOAD_ERROR_FILE or
  // DOC_LOAD_ERROR_NOT_REGULAR; a path that is not a regular file is never opened for reading.
  // strDetail, when given, is the reason itself (CWevoDoc::GetLoadDetail).
  static QString DescribeLoadError(int nCause, const QString& strPath, const QString& strDetail = QString());
};
