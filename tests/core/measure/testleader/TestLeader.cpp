// A measurement leader for tests. It writes every reading it receives, as one text line, to the
// output that has its own measurement name, so a test sees through the real routing what arrived.
// Variants are built from this file with compile definitions (see CMakeLists.txt).

#include "core/doc/Archive.h"
#include "core/doc/Scale.h"
#include "core/measure/MeasLeaderContract.h"
#include "core/measure/MeasStateListener.h"
#include "core/weight/WeightValue.h"

namespace {

QString Describe(const CWeightValue& value)
{
  return value.m_bValid ? QString::number(value.m_dValue) : QStringLiteral("-");
}

class CTestMeasurement : public CMeasurement
{
public:
  using CMeasurement::CMeasurement;

  // Writes "address|scale|gross|net|tare|readings|extra" where readings counts every reading this
  // object has had (stored with it) and extra is the shared map's "seen" entry before this call.
  int OnReading(int nAddress, const QString& strScaleName, CWeightValue gross, CWeightValue net,
                CWeightValue tare, CReadingExtra* pExtra) override
  {
    ++m_nReadings;
    const QString strSeen = pExtra->value(QStringLiteral("seen"));
    pExtra->insert(QStringLiteral("seen"), strSeen + m_strName + QLatin1Char(';'));
    const QString strLine = QStringLiteral("%1|%2|%3|%4|%5|%6|%7\n")
                                .arg(nAddress)
                                .arg(strScaleName, Describe(gross), Describe(net), Describe(tare))
                                .arg(m_nReadings)
                                .arg(strSeen);
    const QByteArray bytes = strLine.toUtf8();
    return m_pHost->WriteOutput(m_strName, bytes.constData(), static_cast<quint32>(bytes.size()));
  }

  // Stands for a settings dialog that changes the set-up: marks the document modified, sends
  // limits 2.5 / 1.5 / tare 0.5 kg to the first scale, writes the output names to its output and
  // returns what SendLimits returned.
  int Configure() override
  {
    m_pHost->SetModified();
    CWeightValue over;
    CWeightValue under;
    CWeightValue tare;
    over.m_dValue = 2.5;
    under.m_dValue = 1.5;
    tare.m_dValue = 0.5;
    for (CWeightValue* pValue : {&over, &under, &tare}) {
      pValue->m_nUnit = WEIGHT_UNIT_KG;
      pValue->m_nDecimals = 1;
      pValue->m_bValid = 1;
    }
    const int nResult = m_pHost->SendLimits(m_pHost->GetFirstAddress(), &over, &under, &tare);
    QStringList names;
    m_pHost->GetOutputNames(names);
    const QByteArray bytes = (names.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
    m_pHost->WriteOutput(m_strName, bytes.constData(), static_cast<quint32>(bytes.size()));
    return nResult;
  }

  quint16 GetLeaderId() const override { return TESTLEADER_ID; }

  void Serialize(CArchive& ar) override
  {
    // The leader's display name goes along so that a test can tell which module made the object.
    QString strLeader = QStringLiteral(TESTLEADER_NAME);
    if (ar.IsStoring())
      ar << m_strName << m_nReadings << strLeader;
    else
      ar >> m_strName >> m_nReadings >> strLeader;
  }

protected:
  void WriteLine(const QString& strLine)
  {
    const QByteArray bytes = (strLine + QLatin1Char('\n')).toUtf8();
    m_pHost->WriteOutput(m_strName, bytes.constData(), static_cast<quint32>(bytes.size()));
  }

private:
  quint32 m_nReadings = 0;
};

// Also listens for the indicators' state and writes each call as a line to its output:
// "status|address|display|lamps|time valid", "limits|address|under|over|tare|decimals",
// "commerror|address|0 or 1|last good reply or never". lamps lists the lit ones by letter in the
// order of the record: U u A o O n m z - K g L z.
class CListeningMeasurement : public CTestMeasurement, public CMeasStateListener
{
public:
  using CTestMeasurement::CTestMeasurement;

  void OnScaleStatus(int nAddress, const CScale& scale, const QDateTime& time) override
  {
    const qint32 lamps[] = {scale.m_bUnder2,   scale.m_bUnder, scale.m_bAccept, scale.m_bOver,
                            scale.m_bOver2,    scale.m_bNet,   scale.m_bMotion, scale.m_bZero,
                            scale.m_bNegative, scale.m_bKg,    scale.m_bG,      scale.m_bLb,
                            scale.m_bOz};
    const QString strLetters = QStringLiteral("UuAoOnmz-KgLz");
    QString strLit;
    for (int i = 0; i < 13; ++i) {
      if (lamps[i])
        strLit += strLetters.at(i);
    }
    WriteLine(QStringLiteral("status|%1|%2|%3|%4")
                  .arg(nAddress)
                  .arg(scale.m_strDisplay.trimmed(), strLit,
                       time.isValid() ? QStringLiteral("1") : QStringLiteral("0")));
  }
  void OnScaleLimits(int nAddress, const CScale& scale, const QDateTime&) override
  {
    WriteLine(QStringLiteral("limits|%1|%2|%3|%4|%5")
                  .arg(nAddress)
                  .arg(Describe(scale.m_under), Describe(scale.m_over), Describe(scale.m_tare))
                  .arg(scale.m_nLimitDecimals));
  }
  void OnScaleCommError(int nAddress, bool bError, const QDateTime& lastGoodReply) override
  {
    WriteLine(QStringLiteral("commerror|%1|%2|%3")
                  .arg(nAddress)
                  .arg(bError ? 1 : 0)
                  .arg(lastGoodReply.isValid() ? lastGoodReply.toString(Qt::ISODateWithMs)
                                               : QStringLiteral("never")));
  }
};

} // namespace

#ifndef TESTLEADER_NO_GET_INFO
extern "C" Q_DECL_EXPORT void BrelixMlGetInfo(quint16* pId, QString* pName)
{
  *pId = TESTLEADER_ID;
  *pName = QStringLiteral(TESTLEADER_NAME);
}
#endif

extern "C" Q_DECL_EXPORT CMeasurement* BrelixMlNew(CMeasLeaderHost* pHost)
{
#ifdef TESTLEADER_CREATES_NOTHING
  Q_UNUSED(pHost);
  return nullptr;
#elif defined(TESTLEADER_LISTENS)
  return new CListeningMeasurement(pHost);
#else
  return new CTestMeasurement(pHost);
#endif
}
