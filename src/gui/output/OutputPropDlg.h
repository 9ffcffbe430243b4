#pragma once

#include "gui/doc/TypedPropDlg.h"

class COutput;

// "Output properties": an output's name and kind. The dialog holds the output it was opened with
// (none for Add) and, after a change of kind, a new output of the new kind that it owns until the
// caller takes it; the output it was opened with stays the caller's.
class COutputPropDlg : public CTypedPropDlg
{
  Q_OBJECT

public:
  explicit COutputPropDlg(COutput* pOutput, QWidget* pParent = nullptr);
  ~COutputPropDlg() override;

  // The output after OK: the one opened with, or a new one.
  COutput* GetEdited() const { return m_pCurrent; }
  // Hands the output after OK to the caller, who owns it from then on.
  COutput* TakeEdited();

protected:
  void OnTypeListLeft() override;
  void OnSetup() override;
  bool OnOk() override;
  void OnCancel() override;

private:
  // Makes the current output when there is none; false when no kind is chosen.
  bool EnsureOutput();
  void DropCurrent();

  COutput* m_pOpening;
  COutput* m_pCurrent;
  int m_nType;
  // The opening output's name, given back when the dialog is cancelled.
  QString m_strOpeningName;
};
