/*
 * Turns numbers and texts into archive bytes and back at the device's current position, so a
 * reader must ask for items in the order and widths in which they were written. The number
 * operators go through Write and Read, which check the mode before touching the device. A text
 * gets a length prefix that also tells the reader whether 8-bit or UTF-16 data follows. Failures
 * leave by exception, and bytes already moved are not rolled back.
 */
#include "core/doc/Archive.h"

#include "core/doc/ArchiveException.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr quint8 ARCHIVE_LEN_BYTE_ESCAPE = 0xFF;
constexpr quint16 ARCHIVE_LEN_WIDE_MARKER = 0xFFFE;
constexpr quint16 ARCHIVE_LEN_WORD_ESCAPE = 0xFFFF;
// Data from a device without a size is read in pieces, so a huge stored length costs no more
// memory than the bytes that are really there.
constexpr qint64 ARCHIVE_READ_CHUNK = 64 * 1024;

bool IsAscii(QStringView str)
{
  return std::all_of(str.begin(), str.end(), [](QChar ch) { return ch.unicode() < 0x80; });
}

bool IsAscii(const QByteArray& bytes)
{
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<quint8>(c) < 0x80; });
}

} // namespace

CArchive::CArchive(QIODevice* pDevice, ArchiveMode nMode, QString strFilePath)
    : m_pDevice(pDevice), m_nMode(nMode), m_strFilePath(std::move(strFilePath))
{
}

void CArchive::Fail(int nCause) const
{
  throw CArchiveException(nCause, m_strFilePath);
}

void CArchive::CheckTextLength(qint64 nLength) const
{
  // A negative limit means none was set; a text of exactly m_nMaxText still passes.
  if (m_nMaxText < 0 || nLength <= m_nMaxText)
    return;
  CArchiveException e(IsStoring() ? CArchiveException::genericException : CArchiveException::badSchema,
                      m_strFilePath);
  e.m_nTextLength = nLength;
  throw e;
}

void CArchive::RequireStoring() const
{
  if (!IsStoring())
    Fail(CArchiveException::readOnly);
}

void CArchive::RequireLoading() const
{
  if (!IsLoading())
    Fail(CArchiveException::writeOnly);
}

void CArchive::WriteRaw(const void* pBuffer, qint64 nBytes)
{
  // A short write counts as a failure too, and an empty block does not reach the device.
  if (nBytes > 0 && m_pDevice->write(static_cast<const char*>(pBuffer), nBytes) != nBytes)
    Fail(CArchiveException::genericException);
}

void CArchive::ReadRaw(void* pBuffer, qint64 nBytes)
{
  auto* pOut = static_cast<char*>(pBuffer);
  while (nBytes > 0) {
    const qint64 nRead = m_pDevice->read(pOut, nBytes);
    // Both 0 and -1 end the loop; a shorter piece than asked for is fine and the next round
    // fetches the rest.
    if (nRead <= 0)
      Fail(CArchiveException::endOfFile);
    pOut += nRead;
    nBytes -= nRead;
  }
}

QByteArray CArchive::ReadBytes(qint64 nBytes)
{
  // A sequential device has no total size to compare with, so there a short stream shows up only
  // in ReadRaw.
  if (!m_pDevice->isSequential() && nBytes > m_pDevice->size() - m_pDevice->pos())
    Fail(CArchiveException::endOfFile);
  QByteArray bytes;
  while (bytes.size() < nBytes) {
    const qsizetype nDone = bytes.size();
    // The buffer grows one piece at a time: 150000 bytes arrive as 65536, 65536 and 18928.
    const qsizetype nChunk = static_cast<qsizetype>(std::min(nBytes - nDone, ARCHIVE_READ_CHUNK));
    bytes.resize(nDone + nChunk);
    ReadRaw(bytes.data() + nDone, nChunk);
  }
  return bytes;
}

void CArchive::Write(const void* pBuffer, qint64 nBytes)
{
  RequireStoring();
  WriteRaw(pBuffer, nBytes);
}

void CArchive::Read(void* pBuffer, qint64 nBytes)
{
  RequireLoading();
  ReadRaw(pBuffer, nBytes);
}

CArchive& CArchive::operator<<(quint8 nValue)
{
  Write(&nValue, 1);
  return *this;
}

CArchive& CArchive::operator<<(qint8 nValue)
{
  // The cast keeps the two's complement bits, so -1 is stored as FF and the load operator casts it
  // back.
  return *this << static_cast<quint8>(nValue);
}

CArchive& CArchive::operator<<(quint16 nValue)
{
  char bytes[2];
  qToLittleEndian(nValue, bytes);
  Write(bytes, sizeof bytes);
  return *this;
}

CArchive& CArchive::operator<<(qint16 nValue)
{
  return *this << static_cast<quint16>(nValue);
}

CArchive& CArchive::operator<<(quint32 nValue)
{
  char bytes[4];
  qToLittleEndian(nValue, bytes);
  Write(bytes, sizeof bytes);
  return *this;
}

CArchive& CArchive::operator<<(qint32 nValue)
{
  return *this << static_cast<quint32>(nValue);
}

CArchive& CArchive::operator<<(double dValue)
{
  quint64 nBits = 0;
  // The bit pattern is copied into an integer because the byte order conversion must work on bits,
  // not on a numeric value.
  std::memcpy(&nBits, &dValue, sizeof nBits);
  char bytes[8];
  qToLittleEndian(nBits, bytes);
  Write(bytes, sizeof bytes);
  return *this;
}

void CArchive::WriteStringLength(qint64 nLength)
{
  // 254 is the last length that fits in one byte, as FF announces a longer prefix. A length of 300
  // becomes FF 2C 01.
  if (nLength < ARCHIVE_LEN_BYTE_ESCAPE) {
    *this << static_cast<quint8>(nLength);
    return;
  }
  *this << ARCHIVE_LEN_BYTE_ESCAPE;
  // 65534 already needs the 32-bit form, since FF FE FF would be read as the wide marker; it is
  // written as FF FF FF FE FF 00 00.
  if (nLength < ARCHIVE_LEN_WIDE_MARKER) {
    *this << static_cast<quint16>(nLength);
    return;
  }
  // The 32-bit form is the largest the format has.
  if (nLength > 0xFFFFFFFFLL)
    Fail(CArchiveException::genericException);
  *this << ARCHIVE_LEN_WORD_ESCAPE << static_cast<quint32>(nLength);
}

const CCodePage& CArchive::CodePage()
{
  // Kept for the archive's life, so one archive uses the same code page for all its texts.
  if (!m_codePage)
    m_codePage = CCodePage::FromSettings();
  return *m_codePage;
}

void CArchive::WriteWideString(const QString& str)
{
  *this << ARCHIVE_LEN_BYTE_ESCAPE << ARCHIVE_LEN_WIDE_MARKER;
  // The prefix counts UTF-16 units while the data takes two bytes for each: "€" gives FF FE FF 01
  // AC 20.
  WriteStringLength(str.size());
  QByteArray bytes(str.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < str.size(); ++i)
    qToLittleEndian<quint16>(str.at(i).unicode(), bytes.data() + 2 * i);
  WriteRaw(bytes.constData(), bytes.size());
}

CArchive& CArchive::operator<<(const QString& str)
{
  // Checked first because CheckTextLength chooses its cause by the mode and WriteRaw does not
  // check the mode at all.
  RequireStoring();
  QByteArray bytes;
  CheckTextLength(str.size());
  // ASCII has the same bytes in every code page here, so toLatin1 loses nothing and no code page
  // is looked up.
  if (IsAscii(str)) {
    bytes = str.toLatin1();
  } else if (!CodePage().Encode(str, bytes)) {
    WriteWideString(str);
    return *this;
  }
  // Checked again after encoding, since a multi-byte code page can give more bytes than the text
  // has UTF-16 units.
  CheckTextLength(bytes.size());
  WriteStringLength(bytes.size());
  WriteRaw(bytes.constData(), bytes.size());
  return *this;
}

CArchive& CArchive::operator>>(quint8& nValue)
{
  Read(&nValue, 1);
  return *this;
}

CArchive& CArchive::operator>>(qint8& nValue)
{
  // Read into a local first, so that nValue keeps its old value when the read throws.
  quint8 nRaw = 0;
  *this >> nRaw;
  nValue = static_cast<qint8>(nRaw);
  return *this;
}

CArchive& CArchive::operator>>(quint16& nValue)
{
  char bytes[2];
  Read(bytes, sizeof bytes);
  nValue = qFromLittleEndian<quint16>(bytes);
  return *this;
}

CArchive& CArchive::operator>>(qint16& nValue)
{
  quint16 nRaw = 0;
  *this >> nRaw;
  nValue = static_cast<qint16>(nRaw);
  return *this;
}

CArchive& CArchive::operator>>(quint32& nValue)
{
  char bytes[4];
  Read(bytes, sizeof bytes);
  nValue = qFromLittleEndian<quint32>(bytes);
  return *this;
}

CArchive& CArchive::operator>>(qint32& nValue)
{
  quint32 nRaw = 0;
  *this >> nRaw;
  nValue = static_cast<qint32>(nRaw);
  return *this;
}

CArchive& CArchive::operator>>(double& dValue)
{
  char bytes[8];
  Read(bytes, sizeof bytes);
  const auto nBits = qFromLittleEndian<quint64>(bytes);
  std::memcpy(&dValue, &nBits, sizeof dValue);
  return *this;
}

qint64 CArchive::ReadStringLength()
{
  quint8 nByte = 0;
  *this >> nByte;
  if (nByte < ARCHIVE_LEN_BYTE_ESCAPE)
    return nByte;
  quint16 nWord = 0;
  *this >> nWord;
  // -1 cannot be mistaken for a length, because the stored ones are unsigned and fit in a qint64.
  if (nWord == ARCHIVE_LEN_WIDE_MARKER)
    return -1;
  if (nWord < ARCHIVE_LEN_WORD_ESCAPE)
    return nWord;
  quint32 nLong = 0;
  *this >> nLong;
  return nLong;
}

CArchive& CArchive::operator>>(QString& str)
{
  RequireLoading();
  qint64 nLength = ReadStringLength();
  if (nLength >= 0) {
    CheckTextLength(nLength);
    const QByteArray bytes = ReadBytes(nLength);
    // The order matters: UTF-8 is tried before the code page. A lone byte E9 is not valid UTF-8,
    // so it goes to the code page, which gives "é" in Windows-1252.
    if (IsAscii(bytes))
      str = QString::fromLatin1(bytes);
    else if (bytes.isValidUtf8())
      str = QString::fromUtf8(bytes);
    else
      str = CodePage().Decode(bytes);
    return *this;
  }

  // A text the framework stored in UTF-16: the marker, then a length in characters.
  nLength = ReadStringLength();
  // The marker may appear once; a second one where the length belongs is malformed.
  if (nLength < 0)
    Fail(CArchiveException::badSchema);
  CheckTextLength(nLength);
  // The largest 32-bit length doubled still fits in qint64, so the byte count cannot overflow.
  const QByteArray bytes = ReadBytes(nLength * 2);
  QString strWide(static_cast<qsizetype>(nLength), Qt::Uninitialized);
  for (qsizetype i = 0; i < strWide.size(); ++i)
    strWide[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
  str = strWide;
  return *this;
}
