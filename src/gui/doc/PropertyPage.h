#pragma once

#include <QWidget>

// One page of the Settings sheet. A page tells the sheet through signals when it has changed
// something (Apply becomes available) and when a change can no longer be undone (Cancel becomes
// Close), so that a page also works on its own in a test.
class CPropertyPage : public QWidget
{
  Q_OBJECT

public:
  explicit CPropertyPage(const QString& strCaption, QWidget* pParent = nullptr);

  QString GetCaption() const { return m_strCaption; }
  // Takes the values from the controls; false, with a message and the focus on the control, when
  // one is refused. The page stays as it is then.
  virtual bool Validate() { return true; }
  // Applies the page's changes (the sheet's Apply and OK); Validate has passed.
  virtual void OnApply() {}

  void SetModified(bool bModified);
  bool IsModified() const { return m_bModified; }
  void CancelToClose() { emit CancelToCloseWanted(); }

signals:
  void ModifiedChanged(bool bModified);
  void CancelToCloseWanted();

private:
  QString m_strCaption;
  bool m_bModified = false;
};
