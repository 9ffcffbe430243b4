#pragma once

#include <QMap>
#include <QString>

class CArchive;
class COutput;

// The document's outputs by exact (case-sensitive) name; owns them.
class COutputMap
{
public:
  COutputMap() = default;
  COutputMap(const COutputMap&) = delete;
  COutputMap& operator=(const COutputMap&) = delete;
  // Destroys every output.
  ~COutputMap();

  // The output filed under exactly strName, or null.
  COutput* Find(const QString& strName) const;
  // Takes ownership and files pOutput under its m_strName, setting the modified flag: true. False,
  // with nothing changed and pOutput still the caller's, when another output holds that name or
  // pOutput is filed under another name: an entry is never replaced behind its row's back.
  bool Add(COutput* pOutput);
  // Takes the entry out without destroying it (the caller owns it then): 0 and sets the modified
  // flag, or -1 when no entry has that name.
  int Remove(const QString& strName);
  // Iteration in the map's own order: a position of -1 means the end.
  qsizetype GetStartPosition() const;
  // The output at nPosition, its key in *pKey when given; advances nPosition, to -1 after the last.
  // Null (and nPosition -1) for a position outside the map.
  COutput* GetNext(qsizetype& nPosition, QString* pKey = nullptr) const;
  qsizetype GetCount() const { return m_map.size(); }
  // Destroys every output and empties the map.
  void RemoveAll();
  bool IsModified() const { return m_bModified; }
  void SetModified(bool bModified) { m_bModified = bModified; }

  // Stores or loads the outputs section of the document file: a 32-bit count, then per output its
  // 16-bit type and its own fields. Loading throws CArchiveException badSchema naming the archive's
  // file for a type that is not an output kind, and the archive's exception for damaged data; a
  // later output replaces an earlier one of the same name. Clears the modified flag.
  void Serialize(CArchive& ar);

private:
  QMap<QString, COutput*> m_map;
  bool m_bModified = false;
};
