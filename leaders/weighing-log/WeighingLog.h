#pragma once

#include "core/measure/MeasSettings.h"
#include "core/measure/Measurement.h"

class QDateTime;

// The leader's number in the document file.
constexpr quint16 WLOG_LEADER_ID = 1;
inline const QString WLOG_DEFAULT_SEPARATOR = QStringLiteral(";");

// Writes one line per weighing record to a named output: local date and time, address, scale name,
// then number and unit of gross, tare and net, joined by the separator and ended by CR LF. Its two
// settings are offered to the host by name as well, so set-ups can be made without the dialog.
class CWeighingLog : public CMeasurement, public CMeasSettings
{
public:
  explicit CWeighingLog(CMeasLeaderHost* pHost);

  // Writes the record's line (UTF-8) to m_strOutput: the host's result, -1 without a host or when no
  // output has that name.
  int OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                CWeightValue tare, CReadingExtra* pExtra) override;
  // The settings dialog (the desktop program only); 0 after OK, -1 after Cancel or without windows.
  int Configure() override;
  quint16 GetLeaderId() const override { return WLOG_LEADER_ID; }
  // The name, the output name, the separator, each as a text.
  void Serialize(CArchive& ar) override;

  // "output" and "separator", as the dialog's fields; any text is taken for either.
  QStringList GetSettingKeys() const override;
  QString GetSettingHelp(const QString& strKey) const override;
  QString GetSetting(const QString& strKey) const override;
  bool SetSetting(const QString& strKey, const QString& strValue, QString& strError) override;

  // The line for one record at time, CR LF included. A field holding the separator, a quote, CR or
  // LF is quoted as in RFC 4180; a value that is not valid gives an empty number and unit.
  QString FormatLine(const QDateTime& time, int nAddress, const QString& strScaleName,
                     const CWeightValue& gross, const CWeightValue& tare, const CWeightValue& net) const;

  // The output the lines go to.
  QString m_strOutput;
  // Put between two fields.
  QString m_strSeparator = WLOG_DEFAULT_SEPARATOR;
};
