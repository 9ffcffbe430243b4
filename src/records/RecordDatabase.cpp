/*
 * Stores weighing records in an SQLite file or a PostgreSQL database and reads them back by
 * filter. Open picks the driver from the form of the database text, connects, and lets Upgrade
 * bring the tables to the current layout before it reports success, so the other methods can count
 * on the tables. Insert, Query and the reading helpers share one column order, set by
 * RECORDS_COLUMNS. Each object has a connection name of its own, which Open registers and Close
 * gives back. Failures come back as false with a text that names the database with its password
 * masked.
 */
#include "records/RecordDatabase.h"

#include "core/CoreStrings.h"
#include "core/records/WeighingRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>
#include <atomic>

namespace {

// The order is binding: Insert binds its values in it and Query reads by position, from 0 (id) to
// 26 (lot). A new column means changing this list, the count, both methods and the schema steps
// together.
constexpr const char* RECORDS_COLUMNS =
    "id, setup_id, sequence, time_ms, setup, address, scale, "
    "gross_text, gross_value, gross_unit, gross_valid, tare_text, tare_value, tare_unit, tare_valid, "
    "net_text, net_value, net_unit, net_valid, lower_text, lower_value, lower_unit, "
    "upper_text, upper_value, upper_unit, verdict, lot";
constexpr int RECORDS_COLUMN_COUNT = 27;
// How long an SQLite write waits for another writer before it fails and is tried again later.
constexpr int RECORDS_SQLITE_BUSY_MS = 2000;
// How long a PostgreSQL connection may take before it counts as failed.
constexpr int RECORDS_CONNECT_TIMEOUT_S = 5;

// Each layout step, in order; step i brings a database from version i to i + 1.
const QList<QStringList>& SchemaSteps()
{
  // Upgrade indexes this list by version, so it needs an entry for each version below
  // RECORDS_SCHEMA_VERSION. A change to an existing step does not reach databases that are already
  // past it; a new layout needs a new step at the end. The statements have to be valid in both
  // SQLite and PostgreSQL.
  static const QList<QStringList> steps = {
      {QStringLiteral(
          "CREATE TABLE records (id TEXT PRIMARY KEY, setup_id TEXT NOT NULL, sequence BIGINT NOT NULL, "
          "time_ms BIGINT NOT NULL, setup TEXT NOT NULL, address INTEGER NOT NULL, scale TEXT NOT NULL, "
          "gross_text TEXT, gross_value DOUBLE PRECISION, gross_unit TEXT, gross_valid INTEGER NOT NULL, "
          "tare_text TEXT, tare_value DOUBLE PRECISION, tare_unit TEXT, tare_valid INTEGER NOT NULL, "
          "net_text TEXT, net_value DOUBLE PRECISION, net_unit TEXT, net_valid INTEGER NOT NULL, "
          "lower_text TEXT, lower_value DOUBLE PRECISION, lower_unit TEXT, "
          "upper_text TEXT, upper_value DOUBLE PRECISION, upper_unit TEXT, "
          "verdict TEXT, lot TEXT NOT NULL)")},
      // Queries go by indicator and time, or by lot.
      {QStringLiteral("CREATE INDEX records_address_time ON records (address, time_ms)"),
       QStringLiteral("CREATE INDEX records_lot ON records (lot, address)")},
  };
  return steps;
}

QString NextConnectionName()
{
  // Qt keeps connections by name for the whole process, and adding a name again replaces the
  // earlier connection. The counter is atomic, so objects made in different threads still get
  // different names.
  static std::atomic<int> nNext{0};
  return QStringLiteral("wevo-records-%1").arg(nNext++);
}

// A text for a NOT NULL column: a null text goes in as an empty one.
QVariant Text(const QString& str)
{
  return str.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(str);
}

// Binds text, number and unit, plus the valid flag when the columns have one: four values or
// three. An invalid weight binds the same number of values, as nulls, because a missing one would
// shift everything bound after it.
void BindWeight(QSqlQuery& query, const CWeightValue& value, bool bWithValid)
{
  if (value.m_bValid) {
    query.addBindValue(CWeighingRecord::PrintedText(value));
    query.addBindValue(CWeighingRecord::Number(value));
    query.addBindValue(CWeightValue::UnitText(value.m_nUnit));
  } else {
    query.addBindValue(QVariant(QMetaType::fromType<QString>()));
    query.addBindValue(QVariant(QMetaType::fromType<double>()));
    query.addBindValue(QVariant(QMetaType::fromType<QString>()));
  }
  if (bWithValid)
    query.addBindValue(value.m_bValid ? 1 : 0);
}

CWeightValue ReadWeight(const QSqlQuery& query, int nFirst, bool bWithValid)
{
  // The limits have no valid column. For them a NULL number means that there was no limit, which
  // keeps a real limit of 0 apart from a missing one.
  const bool bValid = bWithValid ? query.value(nFirst + 3).toInt() != 0 : !query.value(nFirst + 1).isNull();
  return CWeighingRecord::FromStored(query.value(nFirst + 1).toDouble(), query.value(nFirst + 2).toString(),
                                     query.value(nFirst).toString(), bValid);
}

} // namespace

CRecordDatabase::CRecordDatabase() : m_strConnection(NextConnectionName()) {}

CRecordDatabase::~CRecordDatabase()
{
  Close();
}

// The comparison is case-sensitive, and whatever does not start with one of the two prefixes is
// taken as a file path.
bool CRecordDatabase::IsServerUrl(const QString& strDatabase)
{
  return strDatabase.startsWith(QLatin1String("postgresql://")) ||
         strDatabase.startsWith(QLatin1String("postgres://"));
}

bool CRecordDatabase::HasPassword(const QString& strDatabase)
{
  if (!IsServerUrl(strDatabase))
    return false;
  const QUrl url(strDatabase);
  // A password can stand in the user part or as a query item. OpenServer accepts both, so both
  // have to be looked at here and in Shown.
  return !url.password().isEmpty() || QUrlQuery(url).hasQueryItem(QStringLiteral("password"));
}

QString CRecordDatabase::Shown(const QString& strDatabase)
{
  if (!IsServerUrl(strDatabase))
    return strDatabase;
  QUrl url(strDatabase);
  if (!url.password().isEmpty())
    url.setPassword(QStringLiteral("***"));
  QUrlQuery query(url);
  if (query.hasQueryItem(QStringLiteral("password"))) {
    // Takes out repeated items too, so that a second password item cannot remain readable next to
    // the masked one.
    query.removeAllQueryItems(QStringLiteral("password"));
    query.addQueryItem(QStringLiteral("password"), QStringLiteral("***"));
    url.setQuery(query);
  }
  return url.toString();
}

QString CRecordDatabase::DefaultPath(const QString& strSetupName)
{
  // The service's state folder comes first, then XDG_DATA_HOME, then .local/share in the home
  // folder. A state folder is used as it is; the other two get /wevo/records added. With neither
  // variable set, a set-up named Line1 ends up in .local/share/wevo/records/Line1.sqlite.
  QString strFolder = qEnvironmentVariable("STATE_DIRECTORY");
  // systemd may list several folders, separated by colons; the first is the service's own.
  strFolder = strFolder.section(u':', 0, 0);
  // A relative path would depend on the folder the program was started in, so it counts as not
  // set.
  if (strFolder.isEmpty() || QDir::isRelativePath(strFolder)) {
    QString strData = qEnvironmentVariable("XDG_DATA_HOME");
    if (strData.isEmpty() || QDir::isRelativePath(strData))
      strData = QDir::homePath() + QStringLiteral("/.local/share");
    strFolder = strData + QStringLiteral("/wevo/records");
  }
  const QString strName = strSetupName.isEmpty() ? QStringLiteral("records") : strSetupName;
  return strFolder + u'/' + strName + QStringLiteral(".sqlite");
}

// Uses the masked name that Open stores, so it gives a useful text only after Open has been
// called.
QString CRecordDatabase::Failure(const QString& strWhat, const QString& strReason) const
{
  return CoreString(IDS_RECORDS_DB_ERROR).arg(m_strShown, strWhat, strReason);
}

bool CRecordDatabase::Open(const QString& strDatabase, QString& strError)
{
  // The connection name is reused, so an earlier connection has to be released before another is
  // added under it.
  Close();
  // Set before anything can fail, because the error texts below, in OpenServer and in Upgrade name
  // the database by it.
  m_strShown = Shown(strDatabase);
  if (IsServerUrl(strDatabase)) {
    if (!OpenServer(strDatabase, strError))
      return false;
  } else {
    if (strDatabase.isEmpty()) {
      strError = CoreString(IDS_RECORDS_NO_DATABASE);
      return false;
    }
    // A new file gets its folder; an existing one is used where it is.
    QDir().mkpath(QFileInfo(strDatabase).absolutePath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_strConnection);
    m_db.setDatabaseName(strDatabase);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(RECORDS_SQLITE_BUSY_MS));
  }
  // An invalid connection here means that Qt has no driver for this kind of database. Close then
  // also removes the name that was registered.
  if (!m_db.isValid()) {
    strError = Failure(CoreString(IDS_RECORDS_CONNECT), CoreString(IDS_RECORDS_NO_DRIVER));
    Close();
    return false;
  }
  if (!m_db.open()) {
    strError = Failure(CoreString(IDS_RECORDS_CONNECT), m_db.lastError().text());
    Close();
    return false;
  }
  // A connection whose tables cannot be brought up to date is closed again, so IsOpen is true only
  // with a usable layout.
  if (!Upgrade(strError)) {
    Close();
    return false;
  }
  return true;
}

// Checks the address and fills in the connection without opening it; Open does that. Errors are
// found before addDatabase is called, so a false return leaves nothing to close.
bool CRecordDatabase::OpenServer(const QString& strUrl, QString& strError)
{
  const QUrl url(strUrl);
  // The path starts with a slash, which is dropped: "/plant" gives the database plant. An empty
  // name or one with a further slash is refused below.
  const QString strName = url.path().mid(1);
  if (!url.isValid() || url.host().isEmpty() || strName.isEmpty() || strName.contains(u'/')) {
    strError = CoreString(IDS_RECORDS_BAD_URL).arg(m_strShown);
    return false;
  }
  QStringList options = {QStringLiteral("connect_timeout=%1").arg(RECORDS_CONNECT_TIMEOUT_S)};
  QString strPassword = url.password();
  const QUrlQuery query(url);
  for (const auto& [strKey, strValue] : query.queryItems(QUrl::FullyDecoded)) {
    if (strKey == QLatin1String("password")) {
      // A password given as a query item wins over the one in the user part.
      strPassword = strValue;
    } else if (strKey == QLatin1String("sslmode") || strKey == QLatin1String("application_name")) {
      // Values go in as one option each; a separator inside would start another option.
      if (strValue.contains(u';') || strValue.contains(u'=') || strValue.contains(u' ')) {
        strError = CoreString(IDS_RECORDS_BAD_URL).arg(m_strShown);
        return false;
      }
      options << strKey + u'=' + strValue;
    } else {
      // An unknown option is refused instead of being ignored, so a misspelt sslmode cannot go
      // unnoticed.
      strError = CoreString(IDS_RECORDS_URL_OPTION).arg(m_strShown, strKey);
      return false;
    }
  }
  m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_strConnection);
  m_db.setHostName(url.host());
  m_db.setPort(url.port(5432));
  m_db.setDatabaseName(strName);
  m_db.setUserName(url.userName());
  // Without a password here, libpq looks in PGPASSFILE.
  if (!strPassword.isEmpty())
    m_db.setPassword(strPassword);
  // Qt expects the options separated by semicolons, for example connect_timeout=5;sslmode=require.
  m_db.setConnectOptions(options.join(u';'));
  return true;
}

void CRecordDatabase::Close()
{
  // Makes repeated calls harmless, as when the destructor follows a failed Open.
  if (!m_db.isValid() && !QSqlDatabase::contains(m_strConnection))
    return;
  m_db.close();
  // The handle has to be dropped before the name is removed, or Qt reports the connection as still
  // in use. For the same reason the queries in this class are local and do not outlive their
  // method.
  m_db = QSqlDatabase();
  QSqlDatabase::removeDatabase(m_strConnection);
}

bool CRecordDatabase::IsOpen() const
{
  return m_db.isValid() && m_db.isOpen();
}

// Gives version 0 without a row both for a missing table and for an empty one. bHasRow lets
// Upgrade choose between inserting and updating the version. A database of a newer version is an
// error, as this program does not know its layout.
bool CRecordDatabase::ReadVersion(int& nVersion, bool& bHasRow, QString& strError)
{
  QSqlQuery query(m_db);
  nVersion = 0;
  bHasRow = false;
  // A database that has no version table yet is new (or of version 0) and is made.
  if (!m_db.tables().contains(QStringLiteral("wevo_schema")))
    return true;
  if (!query.exec(QStringLiteral("SELECT version FROM wevo_schema"))) {
    strError = Failure(CoreString(IDS_RECORDS_UPGRADE), query.lastError().text());
    return false;
  }
  bHasRow = query.next();
  if (bHasRow)
    nVersion = query.value(0).toInt();
  if (nVersion > RECORDS_SCHEMA_VERSION) {
    strError = CoreString(IDS_RECORDS_NEWER).arg(m_strShown).arg(nVersion).arg(RECORDS_SCHEMA_VERSION);
    return false;
  }
  return true;
}

// Runs the missing steps and the new version number in one transaction. Both databases can roll
// back table changes, so a failed step leaves the old layout with its old version, and the next
// Open can try again.
bool CRecordDatabase::Upgrade(QString& strError)
{
  int nVersion = 0;
  bool bHasRow = false;
  // Reading needs no lock: a database that is up to date is used as it is, also when read-only.
  if (!ReadVersion(nVersion, bHasRow, strError))
    return false;
  if (bHasRow && nVersion == RECORDS_SCHEMA_VERSION)
    return true;

  // The two databases lock differently. BEGIN IMMEDIATE takes SQLite's write lock at once, where a
  // plain BEGIN would wait until the first write. PostgreSQL gets an ordinary transaction and then
  // the advisory lock below.
  const bool bServer = m_db.driverName() == QLatin1String("QPSQL");
  QSqlQuery query(m_db);
  // One set-up at a time changes the layout, so two starting together cannot both make the tables.
  const bool bBegun = bServer ? m_db.transaction() : query.exec(QStringLiteral("BEGIN IMMEDIATE"));
  if (!bBegun) {
    strError = Failure(CoreString(IDS_RECORDS_UPGRADE),
                       bServer ? m_db.lastError().text() : query.lastError().text());
    return false;
  }
  // Always returns false, so that a caller can roll back and leave in one statement.
  auto rollBack = [&] {
    if (bServer)
      m_db.rollback();
    else
      QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
    return false;
  };
  auto fail = [&](const QSqlQuery& failed) {
    // The error text is taken before the rollback.
    strError = Failure(CoreString(IDS_RECORDS_UPGRADE), failed.lastError().text());
    return rollBack();
  };
  // PostgreSQL releases this lock itself when the transaction ends, by commit or rollback. It
  // works only as long as all set-ups use the same number.
  if (bServer && !query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7236130)")))
    return fail(query);
  if (!m_db.tables().contains(QStringLiteral("wevo_schema")) &&
      !query.exec(QStringLiteral("CREATE TABLE wevo_schema (version INTEGER NOT NULL)")))
    return fail(query);
  // Another set-up may have upgraded it while this one waited for the lock.
  if (!ReadVersion(nVersion, bHasRow, strError))
    return rollBack();
  const QList<QStringList>& steps = SchemaSteps();
  // Starts at the version found: a database at version 1 skips the table and begins with the
  // indexes.
  for (int nStep = nVersion; nStep < RECORDS_SCHEMA_VERSION; ++nStep) {
    for (const QString& strStatement : steps[nStep]) {
      if (!query.exec(strStatement))
        return fail(query);
    }
  }
  // Skipped when another set-up finished the upgrade during the wait; the transaction then commits
  // without a change.
  if (!bHasRow || nVersion != RECORDS_SCHEMA_VERSION) {
    query.prepare(bHasRow ? QStringLiteral("UPDATE wevo_schema SET version = ?")
                          : QStringLiteral("INSERT INTO wevo_schema (version) VALUES (?)"));
    query.addBindValue(RECORDS_SCHEMA_VERSION);
    if (!query.exec())
      return fail(query);
  }
  const bool bCommitted = bServer ? m_db.commit() : query.exec(QStringLiteral("COMMIT"));
  if (!bCommitted)
    return fail(query);
  return true;
}

// Writing the same record twice is not an error: a row whose id already exists is left as it is
// and the call succeeds. A caller that does not know whether a write got through can simply repeat
// it.
bool CRecordDatabase::Insert(const CWeighingRecord& record, QString& strError)
{
  QSqlQuery query(m_db);
  QStringList marks;
  for (int i = 0; i < RECORDS_COLUMN_COUNT; ++i)
    marks << QStringLiteral("?");
  query.prepare(QStringLiteral("INSERT INTO records (%1) VALUES (%2) ON CONFLICT (id) DO NOTHING")
                    .arg(QLatin1String(RECORDS_COLUMNS), marks.join(u',')));
  // The values are bound by position: 7 plain ones, 3 weights of 4, 2 limits of 3, then verdict
  // and lot, 27 in all.
  query.addBindValue(Text(record.m_strId));
  query.addBindValue(Text(record.m_strSetupId));
  query.addBindValue(record.m_nSequence);
  query.addBindValue(record.m_nTimeMs);
  query.addBindValue(Text(record.m_strSetup));
  query.addBindValue(record.m_nAddress);
  query.addBindValue(Text(record.m_strScale));
  BindWeight(query, record.m_gross, true);
  BindWeight(query, record.m_tare, true);
  BindWeight(query, record.m_net, true);
  BindWeight(query, record.m_lower, false);
  BindWeight(query, record.m_upper, false);
  const QString strVerdict = CWeighingRecord::VerdictWord(record.m_nVerdict);
  // A record without a verdict stores NULL, not an empty word.
  query.addBindValue(strVerdict.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(strVerdict));
  query.addBindValue(Text(record.m_strLot));
  if (!query.exec()) {
    strError = Failure(CoreString(IDS_RECORDS_WRITE), query.lastError().text());
    return false;
  }
  return true;
}

bool CRecordDatabase::Query(const CRecordFilter& filter, std::vector<CWeighingRecord>& records,
                            QString& strError)
{
  // Each condition adds its value at the same moment, so the question marks and the values stay in
  // step. Values are bound and not written into the SQL text.
  QStringList conditions;
  QVariantList values;
  if (filter.m_nAddress >= 0) {
    conditions << QStringLiteral("address = ?");
    values << filter.m_nAddress;
  }
  // A null lot sets no condition, while an empty one selects the rows that have no lot.
  if (!filter.m_strLot.isNull()) {
    conditions << QStringLiteral("lot = ?");
    values << filter.m_strLot;
  }
  if (filter.m_nFromMs >= 0) {
    conditions << QStringLiteral("time_ms >= ?");
    values << filter.m_nFromMs;
  }
  // The start is included and the end is not, so adjoining ranges share no row. From 1000 to 2000
  // takes 1000 to 1999; with m_nAfterMs at 1500 as well, 1501 to 1999 remain.
  if (filter.m_nToMs >= 0) {
    conditions << QStringLiteral("time_ms < ?");
    values << filter.m_nToMs;
  }
  if (filter.m_nAfterMs >= 0) {
    conditions << QStringLiteral("time_ms > ?");
    values << filter.m_nAfterMs;
  }
  QString strSql = QStringLiteral("SELECT %1 FROM records").arg(QLatin1String(RECORDS_COLUMNS));
  if (!conditions.isEmpty())
    strSql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  // Rows of the same millisecond are ordered by set-up and sequence, so that repeated reads give
  // the same order.
  strSql += QStringLiteral(" ORDER BY time_ms, setup_id, sequence");
  QSqlQuery query(m_db);
  // Has to be set before the query runs. The rows are read once from first to last, so the driver
  // need not keep them for going back.
  query.setForwardOnly(true);
  query.prepare(strSql);
  for (const QVariant& value : values)
    query.addBindValue(value);
  if (!query.exec()) {
    strError = Failure(CoreString(IDS_RECORDS_READ), query.lastError().text());
    return false;
  }
  // Cleared only once the query has succeeded; after a failure the caller still has its earlier
  // rows.
  records.clear();
  while (query.next()) {
    CWeighingRecord record;
    record.m_strId = query.value(0).toString();
    record.m_strSetupId = query.value(1).toString();
    record.m_nSequence = query.value(2).toLongLong();
    record.m_nTimeMs = query.value(3).toLongLong();
    record.m_strSetup = query.value(4).toString();
    record.m_nAddress = query.value(5).toInt();
    record.m_strScale = query.value(6).toString();
    // The first column of each group: weights take four columns (7, 11, 15) and limits three (19,
    // 22).
    record.m_gross = ReadWeight(query, 7, true);
    record.m_tare = ReadWeight(query, 11, true);
    record.m_net = ReadWeight(query, 15, true);
    record.m_lower = ReadWeight(query, 19, false);
    record.m_upper = ReadWeight(query, 22, false);
    record.m_nVerdict = CWeighingRecord::VerdictFromWord(query.value(25).toString());
    record.m_strLot = query.value(26).toString();
    records.push_back(record);
  }
  return true;
}

// A negative address asks for the lots of all indicators. Rows without a lot add an empty text to
// the list, which is left to the caller to name.
bool CRecordDatabase::Lots(int nAddress, QStringList& lots, QString& strError)
{
  QSqlQuery query(m_db);
  if (nAddress >= 0) {
    query.prepare(QStringLiteral("SELECT DISTINCT lot FROM records WHERE address = ? ORDER BY lot"));
    query.addBindValue(nAddress);
  } else {
    query.prepare(QStringLiteral("SELECT DISTINCT lot FROM records ORDER BY lot"));
  }
  if (!query.exec()) {
    strError = Failure(CoreString(IDS_RECORDS_READ), query.lastError().text());
    return false;
  }
  lots.clear();
  while (query.next())
    lots << query.value(0).toString();
  return true;
}

// Lists the indicators that have rows, whether or not they are still configured. As in Lots, the
// caller's list is replaced only after the query has succeeded.
bool CRecordDatabase::Addresses(QList<int>& addresses, QString& strError)
{
  QSqlQuery query(m_db);
  if (!query.exec(QStringLiteral("SELECT DISTINCT address FROM records ORDER BY address"))) {
    strError = Failure(CoreString(IDS_RECORDS_READ), query.lastError().text());
    return false;
  }
  addresses.clear();
  while (query.next())
    addresses << query.value(0).toInt();
  return true;
}
