#pragma once

#include "cli/setup/JsonLocator.h"
#include "cli/setup/SetupNames.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>

class CIndicatorLine;
class COutput;
struct COutputField;
class CWevoDoc;

// Reads a set-up's text form (what CSetupJsonWriter writes, or a file written by hand) into a
// fresh document. A missing member keeps the value of a fresh document, except that a listed
// scale is configured and shown unless its flags say otherwise. Every problem is reported as
// "SOURCE:LINE: FIELD: why", naming the first one found.
class CSetupJsonReader
{
public:
  // strSource names the text in messages (a path, or "standard input").
  CSetupJsonReader(const QByteArray& text, const QString& strSource);
  // Fills doc, which must be fresh, with its leader modules scanned; false with the message in
  // strError, the document then being half filled and for discarding.
  bool Read(CWevoDoc& doc, QString& strError);

private:
  bool Fail(const QString& strPath, const QString& strWhy);
  // A text no longer than a field of the set-up can hold; fails naming strPath when it is.
  bool FitsAField(const QString& strPath, const QString& strValue);
  bool OnlyKeys(const QJsonObject& object, const QString& strPath, const QStringList& keys);
  // Each reads the member strKey of object when it is there (else leaves the value as it was),
  // and fails naming the member when it is not of the kind asked for.
  bool Text(const QJsonObject& object, const QString& strPath, const QString& strKey, QString& strValue);
  bool Number(const QJsonObject& object, const QString& strPath, const QString& strKey, qint64 nMin,
              qint64 nMax, qint64& nValue);
  bool Flag(const QJsonObject& object, const QString& strPath, const QString& strKey, bool& bValue);
  // A code by its name, or by its number from 0 to nMax for a stored code without one.
  bool Code(const QJsonObject& object, const QString& strPath, const QString& strKey,
            SetupVocabulary nVocabulary, int nMax, int& nCode);
  // Two 32-bit numbers [x, y].
  bool Point(const QJsonObject& object, const QString& strPath, const QString& strKey, qint32& nX,
             qint32& nY);
  bool NumberValue(const QJsonValue& value, const QString& strPath, qint64 nMin, qint64 nMax, qint64& nValue);
  bool CodeValue(const QJsonValue& value, const QString& strPath, SetupVocabulary nVocabulary, int nMax,
                 int& nCode);
  // The scale flags: names, and numbers for bits without one.
  bool FlagsValue(const QJsonValue& value, const QString& strPath, quint32& nFlags);

  bool ReadLine(const QJsonObject& object, CIndicatorLine& line);
  bool ReadScales(const QJsonValue& value, CWevoDoc& doc);
  bool ReadOutputs(const QJsonValue& value, CWevoDoc& doc);
  // One member of an output as its field says, into output.
  bool ReadField(const QJsonObject& object, const QString& strPath, const COutputField& field,
                 COutput& output);
  bool ReadMeasurements(const QJsonValue& value, CWevoDoc& doc);
  bool ReadMeasurement(const QJsonObject& object, const QString& strPath, CWevoDoc& doc);

  const QByteArray& m_text;
  QString m_strSource;
  // Made once the text is known to be valid JSON.
  std::unique_ptr<CJsonLocator> m_pLocator;
  QString m_strError;
};
