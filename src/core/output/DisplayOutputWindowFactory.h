#pragma once

#include <memory>

class CDisplayOutputWindow;

// Makes the window every display output gets when it is made, loaded or made anew by a change of
// kind.
class CDisplayOutputWindowFactory
{
public:
  CDisplayOutputWindowFactory() = default;
  CDisplayOutputWindowFactory(const CDisplayOutputWindowFactory&) = delete;
  CDisplayOutputWindowFactory& operator=(const CDisplayOutputWindowFactory&) = delete;
  virtual ~CDisplayOutputWindowFactory() = default;

  // A new, hidden window; null when none can be made.
  virtual std::unique_ptr<CDisplayOutputWindow> CreateDisplayWindow() = 0;
};
