/*
 * Turns each reading into one line of separated text and hands it to the host, which writes it to
 * the output chosen by name. OnReading stamps the time and FormatLine builds the text without
 * touching the object's state. The output name and the separator can be changed through the
 * dialog, by key or by loading a document, and the next reading uses whatever they are then.
 */
#include "leaders/weighing-log/WeighingLog.h"

#include "core/doc/Archive.h"
#include "core/measure/MeasLeaderHost.h"
#include "core/weight/WeightValue.h"
#include "leaders/weighing-log/WeighingLogDlg.h"
#include "leaders/weighing-log/WeighingLogStrings.h"

#include <QApplication>
#include <QDateTime>
#include <QStringList>

namespace {

// The reported number without its padding, with a minus sign for a negative value.
QString NumberField(const CWeightValue& value)
{
  // All spaces go, inner ones too; the sign comes from m_dValue, so the text "  12.50" with the
  // value -12.5 gives "-12.50".
  QString strNumber = value.m_strNumber;
  strNumber.remove(QLatin1Char(' '));
  return value.m_dValue < 0 ? QLatin1Char('-') + strNumber : strNumber;
}

} // namespace

CWeighingLog::CWeighingLog(CMeasLeaderHost* pHost) : CMeasurement(pHost) {}

int CWeighingLog::OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                            CWeightValue tare, CReadingExtra*)
{
  if (!m_pHost)
    return -1;
  // The reading arrives as gross, net, tare but the line has gross, tare, net, so the last two
  // change places here.
  const QByteArray line =
      FormatLine(QDateTime::currentDateTime(), nAddress, strScaleName, gross, tare, net).toUtf8();
  // The length is in UTF-8 bytes, which can be more than the number of characters.
  return m_pHost->WriteOutput(m_strOutput, line.constData(), static_cast<quint32>(line.size()));
}

QString CWeighingLog::FormatLine(const QDateTime& time, int nAddress, const QString& strScaleName,
                                 const CWeightValue& gross, const CWeightValue& tare,
                                 const CWeightValue& net) const
{
  // The address has at least two digits: 5 becomes "05", 12 stays "12".
  QStringList fields = {time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                        QStringLiteral("%1").arg(nAddress, 2, 10, QLatin1Char('0')), strScaleName};
  // An invalid value still adds two empty fields, so every line has 3 + 3 * 2 = 9 fields and the
  // columns stay in place.
  for (const CWeightValue* pValue : {&gross, &tare, &net}) {
    if (pValue->m_bValid)
      fields << NumberField(*pValue) << pValue->m_strUnit;
    else
      fields << QString() << QString();
  }
  for (QString& strField : fields) {
    // Every text contains the empty string, so without the isEmpty test an empty separator would
    // have each field quoted.
    const bool bQuote = (!m_strSeparator.isEmpty() && strField.contains(m_strSeparator)) ||
                        strField.contains(QLatin1Char('"')) || strField.contains(QLatin1Char('\r')) ||
                        strField.contains(QLatin1Char('\n'));
    // Inner quotes are doubled before the outer ones are added: Bin "A" becomes "Bin ""A""".
    if (bQuote)
      strField =
          QLatin1Char('"') + strField.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
  }
  return fields.join(m_strSeparator) + QLatin1String("\r\n");
}

int CWeighingLog::Configure()
{
  // A run without windows (the command line) has no application for a dialog.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return -1;
  QStringList outputs;
  if (m_pHost)
    m_pHost->GetOutputNames(outputs);
  CWeighingLogDlg dlg(m_strName, outputs, m_strOutput, m_strSeparator);
  if (dlg.exec() != QDialog::Accepted)
    return -1;
  // OK without a change leaves the document unmodified.
  if (dlg.GetOutput() != m_strOutput || dlg.GetSeparator() != m_strSeparator) {
    m_strOutput = dlg.GetOutput();
    m_strSeparator = dlg.GetSeparator();
    if (m_pHost)
      m_pHost->SetModified();
  }
  return 0;
}

QStringList CWeighingLog::GetSettingKeys() const
{
  return {WLOG_KEY_OUTPUT, WLOG_KEY_SEPARATOR};
}

QString CWeighingLog::GetSettingHelp(const QString& strKey) const
{
  if (strKey == WLOG_KEY_OUTPUT)
    return WLOG_HELP_OUTPUT;
  if (strKey == WLOG_KEY_SEPARATOR)
    return WLOG_HELP_SEPARATOR;
  return QString();
}

QString CWeighingLog::GetSetting(const QString& strKey) const
{
  if (strKey == WLOG_KEY_OUTPUT)
    return m_strOutput;
  if (strKey == WLOG_KEY_SEPARATOR)
    return m_strSeparator;
  return QString();
}

// Unlike Configure, this does not tell the host that the document was modified.
bool CWeighingLog::SetSetting(const QString& strKey, const QString& strValue, QString& strError)
{
  if (strKey == WLOG_KEY_OUTPUT) {
    m_strOutput = strValue;
    return true;
  }
  if (strKey == WLOG_KEY_SEPARATOR) {
    m_strSeparator = strValue;
    return true;
  }
  strError = WLOG_UNKNOWN_SETTING.arg(strKey, GetSettingKeys().join(QStringLiteral(", ")));
  return false;
}

void CWeighingLog::Serialize(CArchive& ar)
{
  // Both branches must keep the same order, because the texts are read back by position alone.
  if (ar.IsStoring())
    ar << m_strName << m_strOutput << m_strSeparator;
  else
    ar >> m_strName >> m_strOutput >> m_strSeparator;
}
