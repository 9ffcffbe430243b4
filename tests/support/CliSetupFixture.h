#pragma once

#include "core/doc/Archive.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "core/output/SerialOutput.h"

#include <QBuffer>
#include <QList>
#include <QString>

// One indicator of a test set-up.
struct CFixtureScale
{
  int nAddress;
  QString strName;
  quint32 nRefreshMs;
};

// A set-up for `run`, written through the core as the desktop program would write it.
class CRunSetup
{
public:
  QString m_strPort;
  quint32 m_nReplyTimeout = 50;
  QList<CFixtureScale> m_scales;
  // A file output "Log" with a "Weighing log" measurement writing to it, when a path is given.
  QString m_strLogPath;
  // A display output "Screen" with a second "Weighing log" writing to it, when set.
  bool m_bDisplay = false;
  // A serial output "Port2" on this port, when given.
  QString m_strSerialOutputPort;
  // The line stored as on-line, so that opening the file opens the port.
  bool m_bOnline = false;

  // Writes the set-up to strPath; false when the leader module or the file could not be had.
  bool Write(const QString& strPath) const
  {
    CWevoDoc doc({QStringLiteral(WEVO_BIN_DIR "/*.mlp")});
    doc.GetLine().SetPortName(m_strPort);
    doc.GetLine().SetReplyTimeout(m_nReplyTimeout);
    doc.GetLine().SetStoredOnline(m_bOnline);
    for (const CFixtureScale& scale : m_scales) {
      CScale* pScale = doc.GetScale(scale.nAddress);
      pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
      pScale->m_strName = scale.strName;
      pScale->m_nRefreshMs = scale.nRefreshMs;
    }
    if (!m_strLogPath.isEmpty()) {
      auto* pLog = new CFileOutput;
      pLog->m_strName = QStringLiteral("Log");
      pLog->m_strFileName = m_strLogPath;
      doc.GetOutputs().Add(pLog);
      if (!AddWeighingLog(doc, QStringLiteral("File log"), QStringLiteral("Log")))
        return false;
    }
    if (m_bDisplay) {
      auto* pScreen = new CDisplayOutput;
      pScreen->m_strName = QStringLiteral("Screen");
      doc.GetOutputs().Add(pScreen);
      if (!AddWeighingLog(doc, QStringLiteral("Screen log"), QStringLiteral("Screen")))
        return false;
    }
    if (!m_strSerialOutputPort.isEmpty()) {
      auto* pPort = new CSerialOutput;
      pPort->m_strName = QStringLiteral("Port2");
      pPort->m_strPort = m_strSerialOutputPort;
      doc.GetOutputs().Add(pPort);
    }
    return doc.OnSaveDocument(strPath);
  }

private:
  // The leader's settings are what it stores: its name, its output's name and its separator.
  static bool AddWeighingLog(CWevoDoc& doc, const QString& strName, const QString& strOutput)
  {
    const CMeasLeaderRegistry& leaders = doc.GetLeaders();
    for (int nIndex = 0; nIndex < leaders.GetCount(); ++nIndex) {
      quint16 nId = 0;
      QString strLeader;
      if (!leaders.GetInfo(nIndex, nId, strLeader) || strLeader != QLatin1String("Weighing log"))
        continue;
      CMeasurement* pMeasurement = leaders.CreateInstance(nId);
      if (!pMeasurement)
        return false;
      QBuffer buffer;
      buffer.open(QIODevice::ReadWrite);
      {
        CArchive store(&buffer, ARCHIVE_STORE);
        store << strName << strOutput << QStringLiteral(";");
      }
      buffer.seek(0);
      CArchive load(&buffer, ARCHIVE_LOAD);
      pMeasurement->Serialize(load);
      doc.GetMeasurements().Add(pMeasurement);
      return true;
    }
    return false;
  }
};
