#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// The properties dialog of a named object of some kind (an output, a measurement): a name, the
// kind from a sorted list, and Setup for the kind's own settings. A change of kind takes effect
// when the kind list loses the focus (tabbing away, clicking OK or Setup); Enter pressed inside
// the list confirms without leaving it. The object logic is the subclass's.
class CTypedPropDlg : public QDialog
{
  Q_OBJECT

public:
  void accept() override;
  void reject() override;

protected:
  CTypedPropDlg(const QString& strCaption, const QString& strTypeLabel, const QString& strName,
                QWidget* pParent);

  // What context help says of the name, the kind list and Setup (GuiString ids).
  void SetWhatsThis(int nNameId, int nTypeId, int nSetupId);
  void AddType(const QString& strTypeName, int nCode);
  void SelectType(int nCode);
  // The selected kind's code, or -1.
  int SelectedType() const;
  QString GetNameText() const;

  // The kind list lost the focus.
  virtual void OnTypeListLeft() = 0;
  virtual void OnSetup() = 0;
  // OK with a name and a kind: true to close.
  virtual bool OnOk() = 0;
  virtual void OnCancel() = 0;

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void showEvent(QShowEvent* pEvent) override;

private:
  void UpdateButtons();
  // Leaving the list by a click may come without a focus change (an inactive window).
  void LeaveTypeListUnlessFocused();

  QLineEdit* m_pName;
  QListWidget* m_pType;
  QPushButton* m_pOk;
  QPushButton* m_pSetup;
  // Set while the dialog closes: the focus leaving the list then is no choice of the user's.
  bool m_bClosing = false;
};
