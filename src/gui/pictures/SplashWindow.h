#pragma once

#include "gui/pictures/Dib.h"

#include <QBasicTimer>
#include <QWidget>

// The start-up picture over the main window for two seconds. The first key or mouse press
// anywhere in the program hides it and goes no further.
class CSplashWindow : public QWidget
{
  Q_OBJECT

public:
  // Whether ShowSplashScreen shows anything; off until start-up allows it.
  static void EnableSplashScreen(bool bEnable);
  // Shows the splash centred over pParent, unless it is disabled, already shown or its picture
  // cannot be loaded.
  static void ShowSplashScreen(QWidget* pParent);
  static void HideSplashScreen();
  // The splash shown now, or null.
  static CSplashWindow* Current();

  static constexpr int SPLASH_SHOW_MS = 2000;

protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
  void paintEvent(QPaintEvent* pEvent) override;
  void timerEvent(QTimerEvent* pEvent) override;

private:
  CSplashWindow(QWidget* pParent, CDib dib);
  ~CSplashWindow() override;

  CDib m_dib;
  QBasicTimer m_timer;
  QWidget* m_pOwner;
};
