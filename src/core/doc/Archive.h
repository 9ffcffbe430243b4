#pragma once

#include "core/doc/CodePage.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

class QIODevice;

enum ArchiveMode { ARCHIVE_STORE, ARCHIVE_LOAD };

// The longest text a field of a set-up holds: what the format's 16-bit length form carries, in
// bytes or in UTF-16 units. The document limits its archives to it (CArchive::SetMaxTextLength),
// so that a damaged or hostile file costs no memory for a text no field could use.
constexpr qint64 ARCHIVE_MAX_TEXT = 0xFFFD;

// The document file's binary form over an open QIODevice, byte for byte that of the Windows
// framework's archive: integers little-endian, texts behind a 1-, 3- or 7-byte length prefix.
// Every failure throws CArchiveException carrying the file path given at construction:
// endOfFile when the data ends early, readOnly / writeOnly for an operation against the mode,
// genericException when the device refuses a write, badSchema for a malformed text prefix.
class CArchive
{
public:
  // pDevice must stay open for the archive's life; it is not owned.
  CArchive(QIODevice* pDevice, ArchiveMode nMode, QString strFilePath = QString());
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsStoring() const { return m_nMode == ARCHIVE_STORE; }
  bool IsLoading() const { return m_nMode == ARCHIVE_LOAD; }
  const QString& GetFilePath() const { return m_strFilePath; }
  // From here on a text longer than nMax (bytes, or UTF-16 units in the wide form) is refused with
  // CArchiveException carrying its length in m_nTextLength: badSchema on loading, before anything
  // is read or allocated for it; genericException on storing. Unlimited (the format's own 32-bit
  // form) until set.
  void SetMaxTextLength(qint64 nMax) { m_nMaxText = nMax; }
  QIODevice* GetDevice() const { return m_pDevice; }

  CArchive& operator<<(quint8 nValue);
  CArchive& operator<<(qint8 nValue);
  CArchive& operator<<(quint16 nValue);
  CArchive& operator<<(qint16 nValue);
  CArchive& operator<<(quint32 nValue);
  CArchive& operator<<(qint32 nValue);
  CArchive& operator<<(double dValue); // 8 bytes, IEEE 754 little-endian
  // The text in the code page (CCodePage::FromSettings) behind the shortest length prefix: one
  // byte below 255 bytes, 0xFF and 16 bits up to 65533, else 0xFF 0xFFFF and 32 bits. A text the
  // code page cannot hold goes in the wide form instead: 0xFF 0xFFFE, the same prefix counting
  // UTF-16 units, then UTF-16 little-endian. Nothing is ever written as UTF-8.
  CArchive& operator<<(const QString& str);

  CArchive& operator>>(quint8& nValue);
  CArchive& operator>>(qint8& nValue);
  CArchive& operator>>(quint16& nValue);
  CArchive& operator>>(qint16& nValue);
  CArchive& operator>>(quint32& nValue);
  CArchive& operator>>(qint32& nValue);
  CArchive& operator>>(double& dValue);
  // Accepts every length prefix form, and the wide form (0xFF 0xFFFE) before UTF-16 characters.
  // An 8-bit text that is valid UTF-8 with bytes above ASCII is read as UTF-8, as this program
  // once wrote its texts; any other in the code page.
  CArchive& operator>>(QString& str);

  // A block of nBytes bytes as they are, no prefix.
  void Write(const void* pBuffer, qint64 nBytes);
  // Exactly nBytes bytes into pBuffer, or endOfFile.
  void Read(void* pBuffer, qint64 nBytes);

private:
  void WriteRaw(const void* pBuffer, qint64 nBytes);
  void ReadRaw(void* pBuffer, qint64 nBytes);
  // nBytes bytes; fails with endOfFile before allocating when the device has fewer left.
  QByteArray ReadBytes(qint64 nBytes);
  void WriteStringLength(qint64 nLength);
  void WriteWideString(const QString& str);
  // Looked up the first time a text needs it, so that ASCII alone never reads the settings.
  const CCodePage& CodePage();
  // The length behind a text prefix, or -1 for the wide-text marker.
  qint64 ReadStringLength();
  void RequireStoring() const;
  void RequireLoading() const;
  [[noreturn]] void Fail(int nCause) const;
  // nLength is more than any field can use.
  void CheckTextLength(qint64 nLength) const;

  QIODevice* m_pDevice;
  ArchiveMode m_nMode;
  QString m_strFilePath;
  std::optional<CCodePage> m_codePage;
  qint64 m_nMaxText = -1;
};
