#pragma once

#include <QMap>
#include <QString>

class CArchive;
class CMeasLeaderRegistry;
class CMeasurement;
class CPrompt;

// The document's measurements by exact (case-sensitive) name; owns the objects.
class CMeasurementMap
{
public:
  CMeasurementMap() = default;
  CMeasurementMap(const CMeasurementMap&) = delete;
  CMeasurementMap& operator=(const CMeasurementMap&) = delete;
  // RemoveAll().
  ~CMeasurementMap();

  // The measurement named exactly strName, or null.
  CMeasurement* Find(const QString& strName) const;
  // Takes ownership and files pMeasurement under its m_strName, setting the modified flag: true.
  // False, with nothing changed and pMeasurement still the caller's, when another object holds that
  // name or pMeasurement is filed under another name: an entry is never replaced behind its row's
  // back.
  bool Add(CMeasurement* pMeasurement);
  // Takes the entry out without destroying it (the caller owns it then): 0, or -1 when absent.
  int Remove(const QString& strName);
  // Iteration in the map's own order: a position of -1 means the end.
  qsizetype GetStartPosition() const;
  // The measurement at nPosition; advances nPosition, to -1 after the last.
  CMeasurement* GetNext(qsizetype& nPosition) const;
  qsizetype GetCount() const { return m_map.size(); }
  // Destroys every object and empties the map; clears the modified flag.
  void RemoveAll();
  bool IsModified() const { return m_bModified; }
  void SetModified(bool bModified) { m_bModified = bModified; }

  // Stores or loads the measurements section of the document file. Loading creates each object
  // through registry; a leader number that gives no object is reported through pPrompt (may be
  // null) with "The measurement leader [%i] is unknown." and throws CArchiveException badClass
  // naming strPath. A damaged record throws the archive's exception. Clears the modified flag.
  void Serialize(CArchive& ar, const CMeasLeaderRegistry& registry, CPrompt* pPrompt, const QString& strPath);

private:
  QMap<QString, CMeasurement*> m_map;
  bool m_bModified = false;
};
