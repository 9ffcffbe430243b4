#pragma once

#include <QString>
#include <QtGlobal>

class CArchive;

// The kind of an output: the 16-bit code the document file stores ahead of each output.
enum OutputType : quint16 {
  OUTPUT_TYPE_FILE = 1,
  OUTPUT_TYPE_SERIAL = 2,
  OUTPUT_TYPE_PRINTER = 3,
  OUTPUT_TYPE_DISPLAY = 4,
};

// A named destination for the bytes a measurement leader writes. The virtual operations are
// declared in the order of their slots; the destructor comes last on purpose.
class COutput
{
public:
  COutput() = default;
  COutput(const COutput&) = delete;
  COutput& operator=(const COutput&) = delete;

  // The kind's settings; its result is not used by any caller.
  virtual int Configure() = 0;
  // Makes the output ready: 0 or more when ready, negative when it failed.
  virtual int Open() = 0;
  // Ends what Open started: 0 or more when done, negative when it failed.
  virtual int Close() = 0;
  // Hands nLength bytes at pData to the destination, unchanged: 0 when all were written, -1 when not.
  virtual int Write(const char* pData, quint32 nLength) = 0;
  // Where the bytes go (file, port, printer, window title); empty here.
  virtual QString GetTarget() const;
  virtual OutputType GetType() const = 0;
  // Stores or loads the name; each kind follows with its own fields. Loading throws the archive's
  // CArchiveException on damaged data.
  virtual void Serialize(CArchive& ar);
  virtual ~COutput();
  // Why the last Write failed, with the place ("/var/log/wevo/plant.csv: No such file or
  // directory"); empty when the kind cannot say. After the described slots, which it leaves as
  // they are.
  virtual QString GetWriteError() const;

  // The name chosen by the user, unique within a document and its key in the output collection.
  QString m_strName;
};
