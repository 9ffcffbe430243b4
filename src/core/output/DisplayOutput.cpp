/*
 * Shows written blocks as text and keeps its own copy of that text, so it also works while it has
 * no window. Write applies each step (clear, append, trim) to the copy and the window alike, which
 * keeps character counts valid for both. Title and position are held here too: loading and
 * SetWindow pass them to the window, and storing first fetches the window's current offset.
 */
#include "core/output/DisplayOutput.h"

#include "core/doc/Archive.h"
#include "core/output/DisplayOutputWindow.h"
#include "core/output/OutputDialogs.h"

#include <QtEndian>
#include <algorithm>

CDisplayOutput::CDisplayOutput()
{
  SetWindow(COutputDialogs::CreateDisplayWindow());
}

CDisplayOutput::~CDisplayOutput() = default;

int CDisplayOutput::Configure()
{
  return COutputDialogs::Run(*this);
}

int CDisplayOutput::Open()
{
  if (m_pWindow)
    m_pWindow->Show();
  return 0;
}

int CDisplayOutput::Close()
{
  if (m_pWindow)
    m_pWindow->Hide();
  return 0;
}

int CDisplayOutput::Write(const char* pData, quint32 nLength)
{
  // Each block is decoded by itself, so a character split across two blocks is not joined. The
  // limit counts UTF-16 units, not bytes.
  QString strBlock = QString::fromUtf8(pData, static_cast<qsizetype>(nLength));
  // A block larger than the whole display can only show its end.
  if (strBlock.size() > DISPLAY_OUTPUT_TEXT_LIMIT)
    strBlock = strBlock.right(DISPLAY_OUTPUT_TEXT_LIMIT);
  if (m_pWindow)
    m_pWindow->Activate();
  if (m_bAutoClear) {
    m_strText.clear();
    if (m_pWindow)
      m_pWindow->ClearText();
  }
  m_strText += strBlock;
  if (m_pWindow)
    m_pWindow->AppendText(strBlock);

  // Room for the next block of this size is made now, from the oldest text only.
  const qsizetype nBlock = strBlock.size();
  // With a limit of 1000, a block of 100 that brings the text to 950 leaves room for 50, less than
  // 101, so 101 characters go and 849 stay. The min protects the block just written: at 900 after
  // a block of 600, only the 300 older characters go. On return the text is thus never above the
  // limit.
  if (DISPLAY_OUTPUT_TEXT_LIMIT - m_strText.size() < nBlock + 1) {
    const qsizetype nRemove = std::min(nBlock + 1, m_strText.size() - nBlock);
    m_strText.remove(0, nRemove);
    if (m_pWindow && nRemove > 0)
      m_pWindow->RemoveFront(nRemove);
  }
  return 0;
}

QString CDisplayOutput::GetTarget() const
{
  return m_strTitle;
}

void CDisplayOutput::Serialize(CArchive& ar)
{
  // The base part comes first, then title, auto-clear and position; both branches must keep this
  // order.
  COutput::Serialize(ar);
  // The position is one block of two 32-bit little-endian integers, as the document file has it.
  qint32 position[2] = {0, 0};
  if (ar.IsStoring()) {
    // Without a window the last known position is stored unchanged.
    if (m_pWindow) {
      const QPoint offset = m_pWindow->GetOffset();
      m_nX = offset.x();
      m_nY = offset.y();
    }
    ar << m_strTitle << m_bAutoClear;
    position[0] = qToLittleEndian(m_nX);
    position[1] = qToLittleEndian(m_nY);
    ar.Write(position, sizeof position);
  } else {
    ar >> m_strTitle >> m_bAutoClear;
    ar.Read(position, sizeof position);
    m_nX = qFromLittleEndian(position[0]);
    m_nY = qFromLittleEndian(position[1]);
    if (m_pWindow) {
      m_pWindow->SetCaption(m_strTitle);
      MoveWindowToStoredPosition();
    }
  }
}

void CDisplayOutput::SetWindow(std::unique_ptr<CDisplayOutputWindow> pWindow)
{
  m_pWindow = std::move(pWindow);
  if (!m_pWindow)
    return;
  m_pWindow->SetCaption(m_strTitle);
  // A window attached later receives the text gathered so far; otherwise later RemoveFront counts
  // would not fit its content.
  if (!m_strText.isEmpty())
    m_pWindow->AppendText(m_strText);
  MoveWindowToStoredPosition();
}

void CDisplayOutput::SetTitle(const QString& strTitle)
{
  m_strTitle = strTitle;
  if (m_pWindow)
    m_pWindow->SetCaption(m_strTitle);
}

void CDisplayOutput::MoveWindowToStoredPosition()
{
  // (0, 0) counts as no stored position and leaves the window where it is. Callers check m_pWindow
  // beforehand.
  if (m_nX != 0 || m_nY != 0)
    m_pWindow->MoveTo(QPoint(m_nX, m_nY));
}
