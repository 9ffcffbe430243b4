#pragma once

#include "records/RecordFilter.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

class CWeighingRecord;

// The layout version this program writes; an older database is brought up to it when opened.
constexpr int RECORDS_SCHEMA_VERSION = 2;

// One connection to a records database: an SQLite file named by its path, or a PostgreSQL server
// named by URL, postgresql://user@host:port/dbname, with a password in the URL's query
// (?password=...) or, better, in the file PGPASSFILE names (~/.pgpass by default). Every value goes
// in as a bound value. A connection belongs to the thread that opened it.
class CRecordDatabase
{
public:
  CRecordDatabase();
  CRecordDatabase(const CRecordDatabase&) = delete;
  CRecordDatabase& operator=(const CRecordDatabase&) = delete;
  // Closes.
  ~CRecordDatabase();

  // Connects and brings the layout up to RECORDS_SCHEMA_VERSION, making the tables in a new
  // database (and an SQLite file's folder). False with a one-line reason in strError: no connection,
  // a URL that cannot be read, or a database of a newer layout, which is left untouched.
  bool Open(const QString& strDatabase, QString& strError);
  void Close();
  bool IsOpen() const;
  // Stores the row; a row with the same id already there is kept as it is and counts as stored.
  bool Insert(const CWeighingRecord& record, QString& strError);
  // The rows filter takes, oldest first (time, then set-up and sequence).
  bool Query(const CRecordFilter& filter, std::vector<CWeighingRecord>& records, QString& strError);
  // The lots of the rows of nAddress (-1: of all rows), sorted.
  bool Lots(int nAddress, QStringList& lots, QString& strError);
  // The addresses that have rows, ascending.
  bool Addresses(QList<int>& addresses, QString& strError);

  // True for a postgresql:// or postgres:// URL; anything else is an SQLite path.
  static bool IsServerUrl(const QString& strDatabase);
  // True when strDatabase is a URL that carries a password (user:password@ or ?password=).
  static bool HasPassword(const QString& strDatabase);
  // strDatabase fit to show or log: a URL's password replaced by "***".
  static QString Shown(const QString& strDatabase);
  // Where a set-up's records go when no database is set: <strSetupName>.sqlite in
  // $STATE_DIRECTORY (a service's) or else $XDG_DATA_HOME/wevo/records (~/.local/share/...).
  static QString DefaultPath(const QString& strSetupName);

private:
  bool OpenServer(const QString& strUrl, QString& strError);
  bool Upgrade(QString& strError);
  // The layout version (0 with no version table) and whether the table has its row; false for a
  // newer version than this program knows or when it cannot be read.
  bool ReadVersion(int& nVersion, bool& bHasRow, QString& strError);
  QString Failure(const QString& strWhat, const QString& strReason) const;

  QString m_strConnection;
  QString m_strShown;
  QSqlDatabase m_db;
};
