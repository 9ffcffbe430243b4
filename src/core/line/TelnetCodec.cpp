/*
 * Separates a Telnet byte stream into line data and commands, and builds the client's own
 * commands. Feed runs a state machine over incoming bytes: data goes to the caller, option verbs
 * go through Negotiate, which may append replies, and finished COM-PORT sub-negotiations queue
 * until TakeComPortAnswers. Nothing is sent from here, so the caller must put the greeting and
 * replies on the wire. Reset comes before Greeting on a new connection; the other way round it
 * would wipe the marks for requests still unanswered.
 */
#include "core/line/TelnetCodec.h"

void CTelnetCodec::Reset()
{
  m_nState = STATE_DATA;
  m_nVerb = 0;
  m_sub.clear();
  m_local.fill(COption());
  m_remote.fill(COption());
  m_bComPortRefused = false;
  m_answers.clear();
}

QByteArray CTelnetCodec::Greeting()
{
  QByteArray greeting;
  for (const quint8 nOption : {TELNET_OPT_BINARY, TELNET_OPT_SGA, TELNET_OPT_COM_PORT}) {
    // Marked as asked, so the server's DO switches the option on without a second WILL going out.
    m_local[nOption].m_bAsked = true;
    greeting += Command(TELNET_WILL, nOption);
  }
  for (const quint8 nOption : {TELNET_OPT_BINARY, TELNET_OPT_SGA}) {
    m_remote[nOption].m_bAsked = true;
    greeting += Command(TELNET_DO, nOption);
  }
  return greeting;
}

QByteArray CTelnetCodec::Escape(const char* pData, qint64 nCount)
{
  QByteArray wire;
  wire.reserve(nCount + 8);
  for (qint64 i = 0; i < nCount; ++i) {
    wire += pData[i];
    if (static_cast<quint8>(pData[i]) == TELNET_IAC)
      wire += pData[i];
  }
  return wire;
}

// Only the value is escaped: the bytes 01 FF go out as 01 FF FF, so the receiver cannot take the
// FF for the start of the closing IAC SE.
QByteArray CTelnetCodec::ComPortCommand(quint8 nCommand, const QByteArray& value)
{
  QByteArray wire;
  wire += char(TELNET_IAC);
  wire += char(TELNET_SB);
  wire += char(TELNET_OPT_COM_PORT);
  wire += char(nCommand);
  wire += Escape(value.constData(), value.size());
  wire += char(TELNET_IAC);
  wire += char(TELNET_SE);
  return wire;
}

// The state outlives the call, so a command may be split anywhere: FF at the end of one call and
// FD 00 in the next still read as DO for option 0.
void CTelnetCodec::Feed(const char* pData, qint64 nCount, QByteArray& data, QByteArray& replies)
{
  for (qint64 i = 0; i < nCount; ++i) {
    const auto nByte = static_cast<quint8>(pData[i]);
    switch (m_nState) {
    case STATE_DATA:
      if (nByte == TELNET_IAC)
        m_nState = STATE_IAC;
      else
        data += char(nByte);
      break;
    case STATE_IAC:
      if (nByte == TELNET_IAC) {
        data += char(nByte);
        m_nState = STATE_DATA;
      } else if (nByte >= TELNET_WILL) {
        // 255 was handled above, so this range is exactly 251 to 254, the four verbs that an
        // option byte follows.
        m_nVerb = nByte;
        m_nState = STATE_VERB;
      } else if (nByte == TELNET_SB) {
        m_nState = STATE_SB;
      } else {
        // NOP, data mark, break, go-ahead and the like carry nothing for the line.
        m_nState = STATE_DATA;
      }
      break;
    case STATE_VERB:
      Negotiate(m_nVerb, nByte, replies);
      m_nState = STATE_DATA;
      break;
    case STATE_SB:
      m_sub = QByteArray(1, char(nByte));
      m_nState = STATE_SB_DATA;
      break;
    case STATE_SB_DATA:
      if (nByte == TELNET_IAC)
        m_nState = STATE_SB_IAC;
      else
        m_sub += char(nByte);
      break;
    case STATE_SB_IAC:
      if (nByte == TELNET_IAC) {
        m_sub += char(nByte);
        m_nState = STATE_SB_DATA;
      } else {
        // IAC SE ends it; any other command there is a broken sub-negotiation, ended all the same.
        EndSubnegotiation();
        m_nState = STATE_DATA;
      }
      break;
    }
  }
}

std::vector<CComPortAnswer> CTelnetCodec::TakeComPortAnswers()
{
  std::vector<CComPortAnswer> answers;
  answers.swap(m_answers);
  return answers;
}

bool CTelnetCodec::WantLocal(quint8 nOption)
{
  return nOption == TELNET_OPT_BINARY || nOption == TELNET_OPT_SGA || nOption == TELNET_OPT_COM_PORT;
}

bool CTelnetCodec::WantRemote(quint8 nOption)
{
  return nOption == TELNET_OPT_BINARY || nOption == TELNET_OPT_SGA;
}

void CTelnetCodec::Negotiate(quint8 nVerb, quint8 nOption, QByteArray& replies)
{
  // A side answers only a change of state, and never its own request's answer, so that two
  // sides cannot keep confirming each other.
  const bool bLocal = nVerb == TELNET_DO || nVerb == TELNET_DONT;
  const bool bEnable = nVerb == TELNET_DO || nVerb == TELNET_WILL;
  COption& option = bLocal ? m_local[nOption] : m_remote[nOption];
  const bool bWanted = bLocal ? WantLocal(nOption) : WantRemote(nOption);
  const quint8 nYes = bLocal ? TELNET_WILL : TELNET_DO;
  const quint8 nNo = bLocal ? TELNET_WONT : TELNET_DONT;
  const bool bAsked = option.m_bAsked;
  option.m_bAsked = false;
  if (bEnable) {
    if (!bWanted) {
      // An unwanted option never turns on, so each request for it is refused again: WILL 1 (echo)
      // gets DONT 1.
      replies += Command(nNo, nOption);
    } else if (!option.m_bOn) {
      option.m_bOn = true;
      if (!bAsked)
        replies += Command(nYes, nOption);
    }
  } else {
    // Refusing an option that is already off changes nothing and gets no reply.
    if (option.m_bOn) {
      option.m_bOn = false;
      replies += Command(nNo, nOption);
    }
  }
  // Must follow the update above, because the decision reads the option's new state through
  // IsComPortAgreed.
  if (nOption == TELNET_OPT_COM_PORT)
    NoteComPortDecision(nVerb);
}

void CTelnetCodec::NoteComPortDecision(quint8 nVerb)
{
  // The server answers the offer with DO or DONT; a server that says WONT without having agreed
  // means no as well. A WONT after DO only turns down the server's own side of the option.
  if (nVerb == TELNET_DO)
    m_bComPortRefused = false;
  else if (nVerb == TELNET_DONT || (nVerb == TELNET_WONT && !IsComPortAgreed()))
    m_bComPortRefused = true;
}

void CTelnetCodec::EndSubnegotiation()
{
  // The bytes 2C 65 00 give command 0x65 with value 00; a command without a value is kept with an
  // empty one.
  if (m_sub.size() >= 2 && static_cast<quint8>(m_sub.at(0)) == TELNET_OPT_COM_PORT)
    m_answers.push_back(CComPortAnswer{static_cast<quint8>(m_sub.at(1)), m_sub.mid(2)});
  m_sub.clear();
}

QByteArray CTelnetCodec::Command(quint8 nVerb, quint8 nOption)
{
  QByteArray command;
  command += char(TELNET_IAC);
  command += char(nVerb);
  command += char(nOption);
  return command;
}
