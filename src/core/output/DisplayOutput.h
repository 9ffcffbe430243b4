#pragma once

#include "core/output/Output.h"

#include <memory>

class CDisplayOutputWindow;

// The most characters the display keeps: the default limit of the rich-text control that set-ups
// made on Windows were shown in, so a display holds as much history as it did there.
constexpr qsizetype DISPLAY_OUTPUT_TEXT_LIMIT = 32767;

// Shows every block as text at the end of a small window of its own, or instead of the previous text
// with auto clear. The text lives here; the window (a seam, see CDisplayOutputWindow) comes from the
// factory registered with COutputDialogs or is attached by whoever runs the document, and without
// one the output still keeps its text.
class CDisplayOutput : public COutput
{
public:
  // Attaches a window from the registered factory, if there is one.
  CDisplayOutput();
  ~CDisplayOutput() override;

  // The registered settings dialog (title and auto clear), which calls SetTitle; 0.
  int Configure() override;
  // Shows the window; 0.
  int Open() override;
  // Hides the window; 0. The text stays.
  int Close() override;
  // Appends the block (UTF-8) as text, after emptying the window when m_bAutoClear is set. Once
  // little room is left under DISPLAY_OUTPUT_TEXT_LIMIT the oldest characters go: as many as the
  // block's length plus one, never any of the block itself. Always 0.
  int Write(const char* pData, quint32 nLength) override;
  // m_strTitle.
  QString GetTarget() const override;
  OutputType GetType() const override { return OUTPUT_TYPE_DISPLAY; }
  // The name, the title, the auto-clear flag (32 bits) and the position as 8 bytes (x, y). Storing
  // first takes the position from the window; loading moves the window there unless it is 0, 0.
  void Serialize(CArchive& ar) override;

  // Attaches the window (replacing any earlier one, which is destroyed): it gets the caption, the
  // text so far and, unless it is 0, 0, the stored position; it stays hidden until Open.
  void SetWindow(std::unique_ptr<CDisplayOutputWindow> pWindow);
  CDisplayOutputWindow* GetWindow() const { return m_pWindow.get(); }
  // Sets m_strTitle and the window's caption.
  void SetTitle(const QString& strTitle);
  const QString& GetText() const { return m_strText; }

  // Position of the window relative to its owner window; 0, 0 = none stored.
  qint32 m_nX = 0;
  qint32 m_nY = 0;
  // Each write first empties the window.
  qint32 m_bAutoClear = 0;
  QString m_strTitle;

private:
  void MoveWindowToStoredPosition();

  std::unique_ptr<CDisplayOutputWindow> m_pWindow;
  QString m_strText;
};
