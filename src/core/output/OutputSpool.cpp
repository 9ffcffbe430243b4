#include "core/output/OutputSpool.h"

#include "core/CoreStrings.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char SPOOL_MAGIC[8] = {'W', 'E', 'V', 'O', 'S', 'P', 'L', '1'};
constexpr qint64 SPOOL_HEADER_BYTES = 16;
// A length beyond this is damage, not a block a leader wrote.
constexpr quint32 SPOOL_MAX_BLOCK_BYTES = 64 * 1024 * 1024;

bool WriteAllAt(int nFd, const char* pData, qint64 nLength, off_t nOffset)
{
  while (nLength > 0) {
    const ssize_t nWritten = ::pwrite(nFd, pData, static_cast<size_t>(nLength), nOffset);
    if (nWritten < 0 && errno == EINTR)
      continue;
    if (nWritten == 0)
      errno = ENOSPC;
    if (nWritten <= 0)
      return false;
    pData += nWritten;
    nLength -= nWritten;
    nOffset += nWritten;
  }
  return true;
}

// mkdir -p that keeps errno of the step that failed, so that the report can say why.
bool MakeFolders(const QByteArray& folder)
{
  for (qsizetype nSlash = folder.indexOf('/', 1);; nSlash = folder.indexOf('/', nSlash + 1)) {
    const QByteArray part = nSlash < 0 ? folder : folder.left(nSlash);
    if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
      return false;
    if (nSlash < 0)
      return true;
  }
}

QByteArray ReadAllFrom(int nFd)
{
  QByteArray bytes;
  char buffer[65536];
  for (off_t nOffset = 0;;) {
    const ssize_t nRead = ::pread(nFd, buffer, sizeof buffer, nOffset);
    if (nRead < 0 && errno == EINTR)
      continue;
    if (nRead <= 0)
      return bytes;
    bytes.append(buffer, nRead);
    nOffset += nRead;
  }
}

} // namespace

COutputSpool::~COutputSpool()
{
  if (m_nFd < 0)
    return;
  // Removed while still locked, so that no other program takes blocks from a file on its way out.
  if (m_blocks.empty())
    ::unlink(m_path.constData());
  ::close(m_nFd);
}

bool COutputSpool::Fail(const QByteArray& strPlace, const QString& strReason)
{
  m_strError = QStringLiteral("%1: %2").arg(QFile::decodeName(strPlace),
                                            strReason.isEmpty() ? qt_error_string(errno) : strReason);
  return false;
}

bool COutputSpool::Open(const QString& strPath)
{
  const QByteArray path = QFile::encodeName(QFileInfo(strPath).absoluteFilePath());
  const QByteArray folder = path.left(path.lastIndexOf('/'));
  if (!MakeFolders(folder))
    return Fail(folder);
  const int nFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
  if (nFd < 0)
    return Fail(errno == EACCES || errno == EROFS ? folder : path);
  // A second program running the same output must not deliver or drop this one's blocks.
  if (::flock(nFd, LOCK_EX | LOCK_NB) != 0) {
    Fail(path, errno == EWOULDBLOCK ? CoreString(IDS_PORT_ERROR_HELD) : QString());
    ::close(nFd);
    return false;
  }
  struct stat info = {};
  if (::fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode)) {
    Fail(path, S_ISREG(info.st_mode) ? QString() : CoreString(IDS_NOT_REGULAR_FILE));
    ::close(nFd);
    return false;
  }
  m_nFd = nFd;
  m_path = path;
  Load();
  return true;
}

void COutputSpool::Load()
{
  const QByteArray bytes = ReadAllFrom(m_nFd);
  quint64 nDelivered = 0;
  const bool bOurs =
      bytes.size() >= SPOOL_HEADER_BYTES && std::memcmp(bytes.constData(), SPOOL_MAGIC, 8) == 0;
  if (bOurs)
    std::memcpy(&nDelivered, bytes.constData() + 8, 8);
  std::deque<QByteArray> blocks;
  qint64 nPos = SPOOL_HEADER_BYTES;
  while (bOurs && nPos + 4 <= bytes.size()) {
    quint32 nLength = 0;
    std::memcpy(&nLength, bytes.constData() + nPos, 4);
    if (nLength > SPOOL_MAX_BLOCK_BYTES || nPos + 4 + nLength > bytes.size())
      break;
    blocks.push_back(bytes.mid(nPos + 4, nLength));
    nPos += 4 + nLength;
  }
  for (quint64 n = 0; n < nDelivered && !blocks.empty(); ++n)
    blocks.pop_front();
  while (static_cast<qsizetype>(blocks.size()) > OUTPUT_SPOOL_MAX_BLOCKS)
    blocks.pop_back();
  // The file is written anew from what is left, which also drops a block cut short by a crash.
  m_blocks = std::move(blocks);
  m_nOnDisk = 0;
  m_nDelivered = 0;
  if (::ftruncate(m_nFd, 0) != 0 || !WriteDelivered()) {
    // A file that cannot be written anew would hand out stale blocks later; memory only then.
    Fail(m_path);
    ::close(std::exchange(m_nFd, -1));
    return;
  }
  CatchUp();
}

SpoolPush COutputSpool::Push(const QByteArray& block)
{
  if (GetCount() >= OUTPUT_SPOOL_MAX_BLOCKS)
    return SPOOL_FULL;
  CatchUp();
  m_blocks.push_back(block);
  // Only in order: a block goes to the file once every block before it is there.
  if (m_nFd >= 0 && m_nOnDisk + 1 == GetCount() && AppendToFile(block)) {
    ++m_nOnDisk;
    return SPOOL_KEPT_ON_DISK;
  }
  return SPOOL_KEPT_IN_MEMORY;
}

void COutputSpool::PopFront()
{
  m_blocks.pop_front();
  if (m_nOnDisk == 0)
    return;
  --m_nOnDisk;
  ++m_nDelivered;
  if (m_nOnDisk == 0) {
    // Nothing left on disk: the file starts again empty rather than growing for ever.
    m_nDelivered = 0;
    if (::ftruncate(m_nFd, 0) != 0 || !WriteDelivered())
      return;
    CatchUp();
  } else {
    WriteDelivered();
  }
}

bool COutputSpool::AppendToFile(const QByteArray& block)
{
  const off_t nEnd = ::lseek(m_nFd, 0, SEEK_END);
  if (nEnd < SPOOL_HEADER_BYTES)
    return false;
  const quint32 nLength = static_cast<quint32>(block.size());
  QByteArray record(reinterpret_cast<const char*>(&nLength), 4);
  record += block;
  if (WriteAllAt(m_nFd, record.constData(), record.size(), nEnd))
    return true;
  Fail(m_path);
  // A block the file took only in part is taken back, so the next one starts at a whole block.
  [[maybe_unused]] const int nCut = ::ftruncate(m_nFd, nEnd);
  return false;
}

void COutputSpool::CatchUp()
{
  while (m_nFd >= 0 && m_nOnDisk < GetCount() && AppendToFile(m_blocks[m_nOnDisk]))
    ++m_nOnDisk;
}

bool COutputSpool::WriteDelivered()
{
  char header[SPOOL_HEADER_BYTES];
  std::memcpy(header, SPOOL_MAGIC, 8);
  std::memcpy(header + 8, &m_nDelivered, 8);
  return WriteAllAt(m_nFd, header, SPOOL_HEADER_BYTES, 0);
}
