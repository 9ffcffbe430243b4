#pragma once

#include <QObject>

class QDialog;

// Keeps every dialog of the program at least as wide as its caption needs, so that the window
// manager shows the title whole beside its buttons. One object, made by the main frame, watches
// the whole application, the leaders' own dialogs included.
class CDialogWidth : public QObject
{
  Q_OBJECT

public:
  explicit CDialogWidth(QObject* pParent = nullptr);
  ~CDialogWidth() override;

  // The width a window with strTitle needs: the title in the bold face title bars use, and room for
  // the frame's icon and buttons.
  static int CaptionNeed(const QString& strTitle);
  // Widens pDialog, and keeps it from being made narrower, to its caption's need.
  static void Fit(QDialog* pDialog);

protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
};
