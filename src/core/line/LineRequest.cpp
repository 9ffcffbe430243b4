#include "core/line/LineRequest.h"

#include "core/line/ReplyDecoder.h"

CLineRequest::CLineRequest() : CLineRequest(0, 0, QByteArray(), false, nullptr) {}

CLineRequest::CLineRequest(qint32 nType, qint32 nAddress, const QByteArray& strCommand, bool bRawReply,
                           CScale* pScale)
    : m_pScale(pScale), m_nAddress(nAddress), m_strCommand(strCommand), m_bRawReply(bRawReply ? 1 : 0),
      m_nType(nType), m_nDecodeResult(0), m_nCommErrorUpdate(-1), m_bDecodedPart(false)
{
}

CLineRequest::~CLineRequest() = default;

void CLineRequest::DecodeReply(bool bReadSucceeded)
{
  m_nDecodeResult = 0;
  m_bDecodedPart = false;
  m_nCommErrorUpdate = -1;
  if (!bReadSucceeded) {
    if (m_pScale)
      m_nCommErrorUpdate = 1;
    return;
  }
  if (m_nType == LINE_REQ_STATUS)
    m_nDecodeResult = DecodeStatusReply(m_strReply, m_decoded);
  else if (m_nType == LINE_REQ_LIMITS)
    m_nDecodeResult = DecodeLimitsReply(m_strReply, m_decoded);
  else
    return;
  // -1 is the only result after which the decoder has written nothing; with any other the part
  // it fills is complete and is published, a failing field as an empty value.
  m_bDecodedPart = m_nDecodeResult != -1;
  if (m_pScale)
    m_nCommErrorUpdate = m_nDecodeResult != 0 ? 1 : 0;
}

void CLineRequest::ApplyToScale() const
{
  if (!m_pScale)
    return;
  if (m_bDecodedPart) {
    if (m_nType == LINE_REQ_STATUS)
      m_pScale->AssignStatus(m_decoded);
    else
      m_pScale->AssignLimits(m_decoded);
  }
  if (m_nCommErrorUpdate >= 0)
    m_pScale->m_bCommError = m_nCommErrorUpdate;
}
