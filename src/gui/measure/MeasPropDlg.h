#pragma once

#include "gui/doc/TypedPropDlg.h"

class CMeasLeaderRegistry;
class CMeasurement;

// "Measurement properties": a measurement's name and leader. The dialog holds the measurement it
// was opened with (none for Add) and, after a change of leader, a new object of the new leader
// that it owns until the caller takes it; the object it was opened with stays the caller's.
class CMeasPropDlg : public CTypedPropDlg
{
  Q_OBJECT

public:
  CMeasPropDlg(CMeasurement* pMeasurement, const CMeasLeaderRegistry* pRegistry, QWidget* pParent = nullptr);
  ~CMeasPropDlg() override;

  CMeasurement* GetEdited() const { return m_pCurrent; }
  // Hands the measurement after OK to the caller, who owns it from then on.
  CMeasurement* TakeEdited();

protected:
  void OnTypeListLeft() override;
  void OnSetup() override;
  bool OnOk() override;
  void OnCancel() override;

private:
  // Makes the current object when there is none; false when the leader makes none.
  bool EnsureMeasurement();
  void ReplaceCurrent(CMeasurement* pNew);

  const CMeasLeaderRegistry* m_pRegistry;
  CMeasurement* m_pOpening;
  CMeasurement* m_pCurrent;
  int m_nLeaderId;
  QString m_strOpeningName;
};
