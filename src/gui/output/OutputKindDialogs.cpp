/*
 * Connects the core's outputs to their dialogs and windows. The constructor registers this one
 * object under each of its five interfaces and the destructor withdraws them, so the core keeps no
 * pointer to a dead object. A Run call goes straight to the matching dialog's Configure and
 * returns its result.
 */
#include "gui/output/OutputKindDialogs.h"

#include "core/output/OutputDialogs.h"
#include "gui/output/DisplayOutputDlg.h"
#include "gui/output/DisplayOutputWnd.h"
#include "gui/output/FileOutputDlg.h"
#include "gui/output/PrinterOutputDlg.h"
#include "gui/output/SerialOutputDlg.h"

#include <QApplication>

namespace {

// A kind's dialog opens over whatever window asked for it: the output properties dialog.
QWidget* DialogParent()
{
  // The modal window comes first, as a dialog opened over another window could end up behind it;
  // with neither, the parent is null.
  return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

} // namespace

COutputKindDialogs::COutputKindDialogs(QWidget* pMainWindow) : m_pMainWindow(pMainWindow)
{
  COutputDialogs::Register(static_cast<COutputDialog<CFileOutput>*>(this));
  COutputDialogs::Register(static_cast<COutputDialog<CSerialOutput>*>(this));
  COutputDialogs::Register(static_cast<COutputDialog<CPrinterOutput>*>(this));
  COutputDialogs::Register(static_cast<COutputDialog<CDisplayOutput>*>(this));
  COutputDialogs::RegisterWindowFactory(this);
}

COutputKindDialogs::~COutputKindDialogs()
{
  // The cast gives the null pointer a type, which tells Register the kind to withdraw.
  COutputDialogs::Register(static_cast<COutputDialog<CFileOutput>*>(nullptr));
  COutputDialogs::Register(static_cast<COutputDialog<CSerialOutput>*>(nullptr));
  COutputDialogs::Register(static_cast<COutputDialog<CPrinterOutput>*>(nullptr));
  COutputDialogs::Register(static_cast<COutputDialog<CDisplayOutput>*>(nullptr));
  COutputDialogs::RegisterWindowFactory(nullptr);
}

int COutputKindDialogs::Run(CFileOutput& output)
{
  return CFileOutputDlg::Configure(output, DialogParent());
}

int COutputKindDialogs::Run(CSerialOutput& output)
{
  return CSerialOutputDlg::Configure(output, DialogParent());
}

int COutputKindDialogs::Run(CPrinterOutput& output)
{
  return CPrinterOutputDlg::Configure(output, DialogParent());
}

int COutputKindDialogs::Run(CDisplayOutput& output)
{
  return CDisplayOutputDlg::Configure(output, DialogParent());
}

std::unique_ptr<CDisplayOutputWindow> COutputKindDialogs::CreateDisplayWindow()
{
  // If the main window is already gone the QPointer gives null, and the new window has no owner.
  return std::make_unique<CDisplayOutputWnd>(m_pMainWindow);
}
