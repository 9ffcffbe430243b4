#pragma once

// The settings dialog of one output kind, as the desktop program shows it. The core reaches it
// through COutputDialogs, so that Configure needs no window of its own.
template <class TOutput> class COutputDialog
{
public:
  COutputDialog() = default;
  COutputDialog(const COutputDialog&) = delete;
  COutputDialog& operator=(const COutputDialog&) = delete;
  virtual ~COutputDialog() = default;

  // Shows the dialog on output and writes back what the user confirms; the result the kind's
  // Configure returns.
  virtual int Run(TOutput& output) = 0;
};
