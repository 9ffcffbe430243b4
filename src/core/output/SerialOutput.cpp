/*
 * Sends blocks through a line transport that Open creates afresh from the port name and that Close
 * shuts but does not destroy. The m_bOpen flag gates Write, so data reaches the transport only
 * after a successful Open.
 */
#include "core/output/SerialOutput.h"

#include "core/doc/Archive.h"
#include "core/line/LineTransportFactory.h"
#include "core/output/OutputDialogs.h"

CSerialOutput::CSerialOutput() = default;

CSerialOutput::~CSerialOutput()
{
  Close();
}

int CSerialOutput::Configure()
{
  return COutputDialogs::Run(*this);
}

int CSerialOutput::Open()
{
  if (m_bOpen)
    Close();
  CPortSettings settings;
  settings.m_strDevice = m_strPort;
  settings.m_nBaudRate = m_nBaudRate;
  settings.m_nDataBits = m_nDataBits;
  settings.m_nParity = m_nParity;
  settings.m_nStopBits = m_nStopBits;
  settings.m_bDirectionControl = false;
  m_pPort = CreateLineTransport(m_strPort);
  // A failed open leaves m_bOpen at 0, so Write returns -1 even though m_pPort is set.
  if (!m_pPort->Open(settings))
    return -1;
  m_bOpen = 1;
  return 0;
}

int CSerialOutput::Close()
{
  m_bOpen = 0;
  // Null until the first Open, for example when an output is destroyed unused.
  if (m_pPort)
    m_pPort->Close();
  return 0;
}

int CSerialOutput::Write(const char* pData, quint32 nLength)
{
  if (!m_bOpen)
    return -1;
  return m_pPort->Write(pData, nLength) ? 0 : -1;
}

QString CSerialOutput::GetTarget() const
{
  return m_strPort;
}

void CSerialOutput::Serialize(CArchive& ar)
{
  COutput::Serialize(ar);
  if (ar.IsStoring())
    ar << m_nDataBits << m_nParity << m_strPort << m_nBaudRate << m_nStopBits;
  else
    ar >> m_nDataBits >> m_nParity >> m_strPort >> m_nBaudRate >> m_nStopBits;
}
