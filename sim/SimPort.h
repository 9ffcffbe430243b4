#pragma once

// The bus's end of the line: the master side of a pseudo-terminal, or a serial device. Opened
// non-blocking; Reopen brings the same kind of transport back after Close.

#include <QByteArray>
#include <QString>

class CSimPort
{
public:
  CSimPort() = default;
  ~CSimPort();
  CSimPort(const CSimPort&) = delete;
  CSimPort& operator=(const CSimPort&) = delete;

  // A new pty pair in raw mode; with a link path, a symbolic link there points to the slave.
  bool OpenPty(const QString& strLinkPath);
  // A serial device at a standard speed, parity 'N' (8 data bits), 'O' or 'E' (7 data bits).
  bool OpenDevice(const QString& strPath, int nBaud, char cParity);
  // Opens again what was last opened; false when that fails.
  bool Reopen();
  // Closes the transport; the link, if any, is left dangling until Reopen or Forget.
  void Close();
  // Closes and forgets the transport, removing the link.
  void Forget();

  bool IsOpen() const { return m_nFd >= 0; }
  int Fd() const { return m_nFd; }
  // The path a client opens.
  QString Path() const;

  // Bytes the client sent; empty when none are waiting or the client has hung up.
  QByteArray Read();
  // Writes what it can without blocking: the count written, 0 when the line is full, -1 on error.
  qsizetype Write(const QByteArray& bytes, qsizetype nOffset);
  // Whether bytes the line goes on refusing are lost rather than late. A pseudo-terminal stays
  // full only while its client leaves tens of kilobytes unread, that is when nobody reads; a
  // device refuses bytes only while its transmitter catches up at the line's speed.
  bool LosesRefusedBytes() const { return m_eKind == Kind::Pty; }

private:
  enum class Kind { None, Pty, Device };

  bool OpenPtyPair();
  bool UpdateLink();

  Kind m_eKind = Kind::None;
  int m_nFd = -1;
  // The sim keeps the slave open too, so the master never reads EIO while no client is there.
  int m_nSlaveFd = -1;
  QString m_strSlaveName;
  QString m_strLinkPath;
  QString m_strDevicePath;
  int m_nBaud = 9600;
  char m_cParity = 'N';
};
