// A measurement leader for tests. It writes every reading it receives, as one text line, to the
// output that has its own measurement name, so a test sees through the real routing what arrived.
// Variants are built from this file with compile definitions (see CMakeLists.txt).

#include "core/doc/Archive.h"
#include "core/measure/MeasLeaderContract.h"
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

private:
  quint32 m_nReadings = 0;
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
#else
  return new CTestMeasurement(pHost);
#endif
}
