#pragma once

#include <QString>
#include <exception>

// Why reading or writing an archive stopped, with the path of the file concerned.
// The cause numbers are those of the Windows framework's archive, which callers may show or compare.
class CArchiveException : public std::exception
{
public:
  enum Cause : int {
    none = 0,
    genericException = 1, // the device refused a write
    readOnly = 2,         // a write to an archive opened for loading
    endOfFile = 3,        // the data ended before the item did
    writeOnly = 4,        // a read from an archive opened for storing
    badIndex = 5,
    badClass = 6,  // an object of an unknown kind
    badSchema = 7, // the data is not of the expected format or version
  };

  explicit CArchiveException(int nCause = none, QString strFileName = QString());

  // A short English text naming the cause, for logs; never null.
  const char* what() const noexcept override;

  int m_cause;
  QString m_strFileName;
  // The length of a text refused as longer than ARCHIVE_MAX_TEXT, else 0.
  qint64 m_nTextLength = 0;
};
