/*
 * Checks that the splash appears only when enabled, and that the first click or key removes it
 * without reaching the window below. The splash is reached through static functions, so its state
 * carries over from one test to the next; cleanup() hides and disables it each time, and a test
 * that wants it must enable it first.
 */
#include "gui/pictures/SplashWindow.h"
#include "tests/gui/GuiTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class tst_Splash : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    m_pWindow = std::make_unique<QWidget>();
    m_pButton = new QPushButton(QStringLiteral("press"));
    m_pEdit = new QLineEdit;
    auto* pLayout = new QVBoxLayout(m_pWindow.get());
    pLayout->addWidget(m_pButton);
    pLayout->addWidget(m_pEdit);
    m_pWindow->show();
  }
  void cleanup()
  {
    // The splash goes before its parent window is destroyed, and showing it is switched off again
    // for the next test.
    CSplashWindow::HideSplashScreen();
    CSplashWindow::EnableSplashScreen(false);
    m_pWindow.reset();
  }

  void disabledShowsNothing()
  {
    CSplashWindow::ShowSplashScreen(m_pWindow.get());
    QVERIFY(!CSplashWindow::Current());
  }

  void clickOnlyHidesSplash()
  {
    CSplashWindow::EnableSplashScreen(true);
    CSplashWindow::ShowSplashScreen(m_pWindow.get());
    QVERIFY(CSplashWindow::Current() && CSplashWindow::Current()->isVisible());
    QCOMPARE(CSplashWindow::Current()->size(), QSize(493, 300));
    SaveShot(CSplashWindow::Current(), QStringLiteral("splash"));
    QSignalSpy clicked(m_pButton, &QPushButton::clicked);
    // The click is aimed at the button and not at the splash, yet must still be swallowed.
    QTest::mouseClick(m_pButton, Qt::LeftButton);
    QTRY_VERIFY(!CSplashWindow::Current());
    QCOMPARE(clicked.count(), 0);
    // With the splash gone, the next click arrives.
    QTest::mouseClick(m_pButton, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
  }

  void keyOnlyHidesSplash()
  {
    CSplashWindow::EnableSplashScreen(true);
    CSplashWindow::ShowSplashScreen(m_pWindow.get());
    m_pEdit->setFocus();
    QTest::keyClick(m_pEdit, Qt::Key_A);
    QTRY_VERIFY(!CSplashWindow::Current());
    // The key that removed the splash left no text, so the second one below gives exactly "a".
    QVERIFY(m_pEdit->text().isEmpty());
    QTest::keyClick(m_pEdit, Qt::Key_A);
    QCOMPARE(m_pEdit->text(), QStringLiteral("a"));
  }

  void hidesByItself()
  {
    CSplashWindow::EnableSplashScreen(true);
    CSplashWindow::ShowSplashScreen(m_pWindow.get());
    QVERIFY(CSplashWindow::Current());
    // Only one splash at a time.
    CSplashWindow* pFirst = CSplashWindow::Current();
    CSplashWindow::ShowSplashScreen(m_pWindow.get());
    QCOMPARE(CSplashWindow::Current(), pFirst);
    // Five times the normal showing time leaves room for a slow machine; the wait ends as soon as
    // the splash is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!CSplashWindow::Current(), CSplashWindow::SPLASH_SHOW_MS * 5);
  }

private:
  // Owns the button and the edit field through its layout, so the two plain pointers below are
  // valid only until cleanup().
  std::unique_ptr<QWidget> m_pWindow;
  QPushButton* m_pButton = nullptr;
  QLineEdit* m_pEdit = nullptr;
};

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
