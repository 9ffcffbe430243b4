#pragma once

#include <QString>

class QFile;

// Opens strPath for reading into file only when it is a regular file. A FIFO, a device or a
// directory is refused before a byte is read, since opening or reading one can block for ever.
// Returns 0; DOC_LOAD_ERROR_FILE when it cannot be opened (strError from the system) or
// DOC_LOAD_ERROR_NOT_REGULAR (strError "not a regular file").
int OpenRegularFile(QFile& file, const QString& strPath, QString& strError);
