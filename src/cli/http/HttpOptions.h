#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

class QCommandLineParser;

constexpr quint16 HTTP_DEFAULT_PORT = 8080;
// A token shorter than this is refused: it would be guessed faster than the rate limit allows.
constexpr int HTTP_MIN_TOKEN_LENGTH = 16;
constexpr int HTTP_MAX_TOKEN_LENGTH = 4096;

// What `run --http [ADDRESS:PORT] [--http-control TOKENFILE] [--http-tls CERT KEY]` asks for.
class CHttpOptions
{
public:
  // The options `run` declares.
  static QList<QCommandLineOption> Options();
  // The command line with a bare --http given its default value and --http-tls CERT KEY as one
  // value, so that the parser, which knows no optional or double values, can read them.
  static QStringList PrepareArguments(const QStringList& args);
  // Reads the options into this; false with a message for a wrong one. A token file that is
  // readable by others than its owner, or holds too short a token, is refused here.
  bool Read(const QCommandLineParser& parser, QString& strError);

  bool IsEnabled() const { return m_bEnabled; }
  bool HasControl() const { return !m_token.isEmpty(); }

  bool m_bEnabled = false;
  QHostAddress m_address;
  quint16 m_nPort = HTTP_DEFAULT_PORT;
  // The control token read from the token file; empty without --http-control.
  QByteArray m_token;
  QString m_strCertFile;
  QString m_strKeyFile;

private:
  static bool ReadAddress(const QString& strValue, QHostAddress& address, quint16& nPort);
  static bool ReadToken(const QString& strPath, QByteArray& token, QString& strError);
};
