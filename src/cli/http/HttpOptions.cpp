/*
 * Turns the command line's HTTP options into a listening address, a control token and the names of
 * the TLS files. PrepareArguments has to run before the parser does, because it rewrites the forms
 * QCommandLineParser cannot read; Read then takes the parsed values. Read stops at the first wrong
 * option and returns its message, and members it has already set by then keep their values.
 */
#include "cli/http/HttpOptions.h"

#include "cli/CliStrings.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString HTTP_OPT = QStringLiteral("http");
const QString HTTP_OPT_CONTROL = QStringLiteral("http-control");
const QString HTTP_OPT_TLS = QStringLiteral("http-tls");

// Judges the form only: a host or a bracketed IPv6 address, a colon and one to five digits. Port
// range and host are left to ReadAddress, so "scale.local:80" is taken as the value of --http and
// refused later.
bool LooksLikeAddress(const QString& strArg)
{
  static const QRegularExpression address(
      QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[0-9A-Za-z.\-]+):[0-9]{1,5}$)"));
  return address.match(strArg).hasMatch();
}

} // namespace

QList<QCommandLineOption> CHttpOptions::Options()
{
  return {
      {HTTP_OPT, CliString(IDS_CLI_OPT_HTTP), QStringLiteral("ADDRESS:PORT")},
      {HTTP_OPT_CONTROL, CliString(IDS_CLI_OPT_HTTP_CONTROL), QStringLiteral("TOKENFILE")},
      {HTTP_OPT_TLS, CliString(IDS_CLI_OPT_HTTP_TLS), QStringLiteral("CERT KEY")},
  };
}

QStringList CHttpOptions::PrepareArguments(const QStringList& args)
{
  QStringList prepared;
  const QString strBare = QStringLiteral("--") + HTTP_OPT;
  const QString strTls = QStringLiteral("--") + HTTP_OPT_TLS;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& strArg = args[i];
    if (strArg == strBare) {
      const bool bValue = i + 1 < args.size() && LooksLikeAddress(args[i + 1]);
      prepared.append(strBare + QLatin1Char('=') +
                      (bValue ? args[++i] : QStringLiteral("127.0.0.1:%1").arg(HTTP_DEFAULT_PORT)));
    } else if (strArg == strTls && i + 2 < args.size()) {
      // The option is given twice, certificate first; Read relies on this order. With fewer than
      // two arguments left, it passes through unchanged.
      prepared.append(strTls + QLatin1Char('=') + args[i + 1]);
      prepared.append(strTls + QLatin1Char('=') + args[i + 2]);
      i += 2;
    } else {
      prepared.append(strArg);
    }
  }
  return prepared;
}

bool CHttpOptions::Read(const QCommandLineParser& parser, QString& strError)
{
  m_bEnabled = parser.isSet(HTTP_OPT);
  if (!m_bEnabled) {
    // The other two options mean nothing without --http, so they are reported rather than ignored.
    if (parser.isSet(HTTP_OPT_CONTROL) || parser.isSet(HTTP_OPT_TLS)) {
      strError = CliString(IDS_CLI_HTTP_NEEDED);
      return false;
    }
    return true;
  }
  // If --http is repeated, the last one counts.
  const QString strAddress = parser.values(HTTP_OPT).last();
  if (!ReadAddress(strAddress, m_address, m_nPort)) {
    strError = CliString(IDS_CLI_BAD_VALUE).arg(HTTP_OPT, strAddress);
    return false;
  }
  if (parser.isSet(HTTP_OPT_TLS)) {
    const QStringList files = parser.values(HTTP_OPT_TLS);
    // Repeating --http-tls with its two files gives four values and is refused as well.
    if (files.size() != 2) {
      strError = CliString(IDS_CLI_HTTP_TLS_FILES);
      return false;
    }
    m_strCertFile = files[0];
    m_strKeyFile = files[1];
  }
  if (parser.isSet(HTTP_OPT_CONTROL) && !ReadToken(parser.value(HTTP_OPT_CONTROL), m_token, strError))
    return false;
  return true;
}

bool CHttpOptions::ReadAddress(const QString& strValue, QHostAddress& address, quint16& nPort)
{
  if (!LooksLikeAddress(strValue))
    return false;
  // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:8080"
  // splits into "[::1]" and "8080", and the brackets are then cut off.
  const qsizetype nColon = strValue.lastIndexOf(QLatin1Char(':'));
  QString strHost = strValue.left(nColon);
  if (strHost.startsWith(QLatin1Char('[')))
    strHost = strHost.mid(1, strHost.size() - 2);
  bool bOk = false;
  const uint nValue = strValue.mid(nColon + 1).toUInt(&bOk, 10);
  // Five digits allow up to 99999, more than the cast to quint16 below could hold.
  if (!bOk || nValue > 65535)
    return false;
  nPort = static_cast<quint16>(nValue);
  if (strHost == QLatin1String("localhost"))
    address = QHostAddress(QHostAddress::LocalHost);
  else if (!address.setAddress(strHost))
    return false;
  return true;
}

// Leaves the token empty on failure when its content is refused, and fills strError on every
// refusal.
bool CHttpOptions::ReadToken(const QString& strPath, QByteArray& token, QString& strError)
{
  // The descriptor is checked, not the path, so that the file read is the file judged.
  const int nFd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (nFd < 0) {
    strError = CliString(IDS_CLI_HTTP_TOKEN_FILE).arg(strPath, QString::fromLocal8Bit(strerror(errno)));
    return false;
  }
  QFile file;
  struct stat status = {};
  const bool bStat = ::fstat(nFd, &status) == 0;
  // Takes a regular file owned by the effective user, with no permission bit for group or others:
  // mode 0600 passes, 0640 does not.
  if (!bStat || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
    ::close(nFd);
    strError = CliString(IDS_CLI_HTTP_TOKEN_OPEN).arg(strPath);
    return false;
  }
  // From here on the QFile owns the descriptor and closes it when it goes out of scope.
  file.open(nFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
  // Two bytes beyond the limit leave room for a line ending after the longest token, and let a
  // longer token show itself as too long without the whole file being read.
  token = file.read(HTTP_MAX_TOKEN_LENGTH + 2).trimmed();
  if (token.size() < HTTP_MIN_TOKEN_LENGTH || token.size() > HTTP_MAX_TOKEN_LENGTH || token.contains('\n') ||
      token.contains(' ')) {
    token.clear();
    strError = CliString(IDS_CLI_HTTP_TOKEN_SHORT).arg(strPath).arg(HTTP_MIN_TOKEN_LENGTH);
    return false;
  }
  return true;
}
