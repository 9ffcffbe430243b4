#pragma once

#include <QByteArray>
#include <QJsonObject>

class CWevoDoc;
class CMeasurement;

// The version of the set-up's text form that this program writes and reads.
constexpr int SETUP_JSON_VERSION = 1;
inline const QString SETUP_JSON_FORMAT = QStringLiteral("wevo-setup");

// A loaded set-up as its text form: every stored field, with names for the codes, so that reading
// it back (CSetupJsonReader) stores the same bytes.
class CSetupJsonWriter
{
public:
  // The whole set-up as one object: format, version, line, scales, outputs, measurements.
  static QJsonObject Write(CWevoDoc& doc);
  // What measurement stores, its name included, as its Serialize writes it.
  static QByteArray StoredBytes(CMeasurement& measurement);
};
