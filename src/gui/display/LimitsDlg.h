#pragma once

#include "gui/display/LimitsFields.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// "Set over / under / tare weight": the limits and the tare of one indicator, opened from a limit
// strip of its panel. The rules live in CLimitsFields; the dialog binds them to its controls. Set
// up Fields() before showing it; on OK they hold what the user confirmed.
class CLimitsDlg : public QDialog
{
  Q_OBJECT

public:
  explicit CLimitsDlg(QWidget* pParent = nullptr);

  CLimitsFields& Fields() { return m_fields; }

  void accept() override;

protected:
  void showEvent(QShowEvent* pEvent) override;

private:
  QLineEdit* Edit(LimitsField nField) const { return m_edits[nField]; }
  void LoadControls();
  // Reads the five numbers into the fields; the first field that holds no number, or -1.
  int ReadNumbers();
  void OnFieldEdited(LimitsField nField);

  CLimitsFields m_fields;
  std::array<QLineEdit*, 5> m_edits{}; // by LimitsField
  QCheckBox* m_pNet = nullptr;
  QComboBox* m_pUnit = nullptr;
  QLabel* m_pNotANumber = nullptr;
  bool m_bInitialised = false;
};
