#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <vector>

constexpr quint8 TELNET_IAC = 255;
constexpr quint8 TELNET_DONT = 254;
constexpr quint8 TELNET_DO = 253;
constexpr quint8 TELNET_WONT = 252;
constexpr quint8 TELNET_WILL = 251;
constexpr quint8 TELNET_SB = 250;
constexpr quint8 TELNET_SE = 240;
constexpr quint8 TELNET_OPT_BINARY = 0;
constexpr quint8 TELNET_OPT_ECHO = 1;
constexpr quint8 TELNET_OPT_SGA = 3;
constexpr quint8 TELNET_OPT_COM_PORT = 44;

// A sub-negotiation of COM-PORT-OPTION as the server sent it: the command code and its value.
struct CComPortAnswer
{
  quint8 m_nCommand = 0;
  QByteArray m_value;
};

// The client's side of a Telnet stream to a serial device server: line data with every 0xFF byte
// doubled, and the option negotiation, in which the client wants binary transmission and
// suppressed go-ahead both ways and offers COM-PORT-OPTION, and refuses everything else (echo
// above all, which would send the requests back as replies). Bytes in, bytes out: no socket.
class CTelnetCodec
{
public:
  // Forgets every option and any half-read command, as for a new connection.
  void Reset();
  // What the client says first: its own offers and wishes.
  QByteArray Greeting();
  // Line data for the wire: every 0xFF doubled.
  static QByteArray Escape(const char* pData, qint64 nCount);
  // A COM-PORT-OPTION sub-negotiation with the command code and value, 0xFF in the value doubled.
  static QByteArray ComPortCommand(quint8 nCommand, const QByteArray& value);

  // Reads bytes from the server, which may end in the middle of a command: the line data they
  // hold is appended to data and the answers the negotiation needs to replies.
  void Feed(const char* pData, qint64 nCount, QByteArray& data, QByteArray& replies);
  // The COM-PORT-OPTION sub-negotiations received since the last call.
  std::vector<CComPortAnswer> TakeComPortAnswers();

  // The server has agreed to (DO) or refused (DONT, or WONT without agreeing) COM-PORT-OPTION; the
  // latest answer counts.
  bool IsComPortAgreed() const { return m_local[TELNET_OPT_COM_PORT].m_bOn; }
  bool IsComPortRefused() const { return m_bComPortRefused; }

private:
  enum State { STATE_DATA, STATE_IAC, STATE_VERB, STATE_SB, STATE_SB_DATA, STATE_SB_IAC };

  struct COption
  {
    bool m_bOn = false;
    bool m_bAsked = false; // our WILL or DO is out and unanswered
  };

  static bool WantLocal(quint8 nOption);
  static bool WantRemote(quint8 nOption);
  void Negotiate(quint8 nVerb, quint8 nOption, QByteArray& replies);
  void NoteComPortDecision(quint8 nVerb);
  void EndSubnegotiation();
  static QByteArray Command(quint8 nVerb, quint8 nOption);

  State m_nState = STATE_DATA;
  quint8 m_nVerb = 0;
  QByteArray m_sub;
  std::array<COption, 256> m_local{};  // options this side performs
  std::array<COption, 256> m_remote{}; // options the server performs
  bool m_bComPortRefused = false;
  std::vector<CComPortAnswer> m_answers;
};
