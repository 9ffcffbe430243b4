#pragma once

class CWevoDoc;

// The menus the main frame shows, by the kind of the active window.
enum MainMenuId : int {
  MENU_NO_DOCUMENT = 128,
  MENU_TERMINAL = 129,
  MENU_DISPLAY = 104,
};

// A subwindow of the main frame that shows one document: the terminal or an indicator's display.
// The main frame asks it which document File Save and Close act on and which menus to show.
class CDocFrame
{
public:
  CDocFrame() = default;
  CDocFrame(const CDocFrame&) = delete;
  CDocFrame& operator=(const CDocFrame&) = delete;
  virtual ~CDocFrame() = default;

  virtual CWevoDoc* GetDocument() const = 0;
  // A MainMenuId.
  virtual int GetMenuId() const = 0;
};
