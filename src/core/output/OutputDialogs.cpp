/*
 * Links the core's outputs to the dialogs and display windows that the running program supplies.
 * Registration stores one pointer per output kind, plus the window factory, in file-wide
 * variables, and Run and CreateDisplayWindow look them up at the moment of the call. A later
 * registration replaces the earlier one, and null removes it.
 */
#include "core/output/OutputDialogs.h"

#include "core/output/DisplayOutputWindow.h"
#include "core/output/DisplayOutputWindowFactory.h"

namespace {

// Not owned: a registered object must stay alive until null or another one takes its place.
COutputDialog<CFileOutput>* g_pFileDialog = nullptr;
COutputDialog<CSerialOutput>* g_pSerialDialog = nullptr;
COutputDialog<CPrinterOutput>* g_pPrinterDialog = nullptr;
COutputDialog<CDisplayOutput>* g_pDisplayDialog = nullptr;
CDisplayOutputWindowFactory* g_pWindowFactory = nullptr;

template <class TOutput> int RunRegistered(COutputDialog<TOutput>* pDialog, TOutput& output)
{
  // Without a dialog the output's settings stay untouched.
  return pDialog ? pDialog->Run(output) : 0;
}

} // namespace

void COutputDialogs::Register(COutputDialog<CFileOutput>* pDialog)
{
  g_pFileDialog = pDialog;
}

void COutputDialogs::Register(COutputDialog<CSerialOutput>* pDialog)
{
  g_pSerialDialog = pDialog;
}

void COutputDialogs::Register(COutputDialog<CPrinterOutput>* pDialog)
{
  g_pPrinterDialog = pDialog;
}

void COutputDialogs::Register(COutputDialog<CDisplayOutput>* pDialog)
{
  g_pDisplayDialog = pDialog;
}

void COutputDialogs::RegisterWindowFactory(CDisplayOutputWindowFactory* pFactory)
{
  g_pWindowFactory = pFactory;
}

int COutputDialogs::Run(CFileOutput& output)
{
  return RunRegistered(g_pFileDialog, output);
}

int COutputDialogs::Run(CSerialOutput& output)
{
  return RunRegistered(g_pSerialDialog, output);
}

int COutputDialogs::Run(CPrinterOutput& output)
{
  return RunRegistered(g_pPrinterDialog, output);
}

int COutputDialogs::Run(CDisplayOutput& output)
{
  return RunRegistered(g_pDisplayDialog, output);
}

std::unique_ptr<CDisplayOutputWindow> COutputDialogs::CreateDisplayWindow()
{
  // Null covers both a missing factory and one that can make no window.
  return g_pWindowFactory ? g_pWindowFactory->CreateDisplayWindow() : nullptr;
}
