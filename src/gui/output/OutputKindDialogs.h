#pragma once

#include "core/output/DisplayOutputWindowFactory.h"
#include "core/output/OutputDialog.h"

#include <QPointer>
#include <QWidget>

class CDisplayOutput;
class CFileOutput;
class CPrinterOutput;
class CSerialOutput;

// The desktop program's side of the outputs: the settings dialog of each kind and the window of
// every display output, registered with the core for as long as this object lives. The program
// makes one, with its main window as the display windows' owner.
class COutputKindDialogs : public COutputDialog<CFileOutput>,
                           public COutputDialog<CSerialOutput>,
                           public COutputDialog<CPrinterOutput>,
                           public COutputDialog<CDisplayOutput>,
                           public CDisplayOutputWindowFactory
{
public:
  explicit COutputKindDialogs(QWidget* pMainWindow);
  ~COutputKindDialogs() override;

  int Run(CFileOutput& output) override;
  int Run(CSerialOutput& output) override;
  int Run(CPrinterOutput& output) override;
  int Run(CDisplayOutput& output) override;
  std::unique_ptr<CDisplayOutputWindow> CreateDisplayWindow() override;

private:
  QPointer<QWidget> m_pMainWindow;
};
