#include "Console.h"

#include <cstdio>

namespace {

void WriteFlushed(std::FILE* pStream, const QByteArray& bytes)
{
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), pStream);
  std::fflush(pStream);
}

} // namespace

void CConsole::OutLine(const QString& strText)
{
  WriteFlushed(stdout, strText.toUtf8() + '\n');
}

void CConsole::OutBytes(const QByteArray& bytes)
{
  WriteFlushed(stdout, bytes);
}

void CConsole::ErrLine(const QString& strText)
{
  WriteFlushed(stderr, strText.toUtf8() + '\n');
}
