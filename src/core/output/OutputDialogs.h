#pragma once

#include "core/output/OutputDialog.h"

#include <memory>

class CDisplayOutput;
class CDisplayOutputWindow;
class CDisplayOutputWindowFactory;
class CFileOutput;
class CPrinterOutput;
class CSerialOutput;

// Where each output kind finds its settings dialog and a display output its window. The desktop
// program registers one dialog per kind and the window factory at start-up, for the whole process;
// with nothing registered (the command line, core tests) Configure changes nothing and display
// outputs have no window. Registrations are not owned; null unregisters. User-interface thread only.
class COutputDialogs
{
public:
  static void Register(COutputDialog<CFileOutput>* pDialog);
  static void Register(COutputDialog<CSerialOutput>* pDialog);
  static void Register(COutputDialog<CPrinterOutput>* pDialog);
  static void Register(COutputDialog<CDisplayOutput>* pDialog);
  static void RegisterWindowFactory(CDisplayOutputWindowFactory* pFactory);

  // The registered dialog's result on output; 0 when none is registered.
  static int Run(CFileOutput& output);
  static int Run(CSerialOutput& output);
  static int Run(CPrinterOutput& output);
  static int Run(CDisplayOutput& output);
  // A window from the registered factory; null without one.
  static std::unique_ptr<CDisplayOutputWindow> CreateDisplayWindow();
};
