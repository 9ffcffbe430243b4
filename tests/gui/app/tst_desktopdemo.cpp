/*
 * Tests the demo mode at two levels: CDesktopDemo::LayOutSideBySide alone on a bare QMdiArea, and
 * a whole CWevoApp started with --demo, checked for its windows, its growing log and a close
 * without prompts. A last case checks how a bad --for value is refused. The demo's files are kept
 * under m_tmp, which lasts as long as the test object.
 */
#include "demo/DemoSetup.h"
#include "gui/app/DesktopDemo.h"
#include "gui/app/MainFrame.h"
#include "gui/app/WevoApp.h"
#include "tests/gui/GuiTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

// `wevo --demo`: the demo set-up opened on simulated indicators, its windows side by side, and a
// close that asks nothing.
class tst_DesktopDemo : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase()
  {
    QVERIFY(m_tmp.isValid());
    KeepDemoIn(m_tmp.path());
  }

  // Four windows at least 380 wide: 1700 holds all four (1520), 900 holds two (760, where three
  // need 1140), and 300 holds not even one, yet each window still gets a row of its own.
  void layOutSideBySide_data()
  {
    QTest::addColumn<int>("nAreaWidth");
    QTest::addColumn<int>("nRows");
    QTest::newRow("one row") << 1700 << 1;
    QTest::newRow("two rows") << 900 << 2;
    QTest::newRow("one per row") << 300 << 4;
  }
  void layOutSideBySide()
  {
    QFETCH(int, nAreaWidth);
    QFETCH(int, nRows);
    QMdiArea area;
    area.resize(nAreaWidth, 1400);
    area.show();
    QList<QMdiSubWindow*> windows;
    for (int i = 0; i < 4; ++i) {
      auto* pWidget = new QWidget;
      pWidget->setFixedSize(380, 240);
      QMdiSubWindow* pWindow = area.addSubWindow(pWidget);
      pWindow->show();
      windows << pWindow;
    }
    // A minimized window takes no part in the layout; its position is noted before the call and
    // must be the same after it.
    QMdiSubWindow* pMinimized = area.addSubWindow(new QWidget);
    pMinimized->showMinimized();
    const QPoint ptMinimized = pMinimized->pos();

    CDesktopDemo::LayOutSideBySide(area);

    // Windows of one row share the same top edge, so the number of distinct y values is the number
    // of rows.
    QSet<int> rows;
    for (int i = 0; i < windows.size(); ++i) {
      rows.insert(windows[i]->y());
      for (int j = i + 1; j < windows.size(); ++j)
        QVERIFY2(!windows[i]->frameGeometry().intersects(windows[j]->frameGeometry()),
                 qPrintable(QStringLiteral("%1 covers %2").arg(i).arg(j)));
    }
    QCOMPARE(rows.size(), nRows);
    QCOMPARE(pMinimized->pos(), ptMinimized);
  }

  void demoOpensAndClosesWithoutAQuestion()
  {
    CRecordingPrompt prompt;
    CWevoApp app(&prompt);
    app.SetInstanceName(m_tmp.filePath(QStringLiteral("instance")));
    QCOMPARE(app.InitInstance({QStringLiteral("wevo"), QStringLiteral("--demo")}), std::nullopt);
    CMainFrame* pFrame = app.GetMainFrame();
    // One front panel per demo indicator, none covering another, and the terminal minimized.
    QList<QRect> panels;
    int nMinimized = 0;
    // Minimized is asked first, because a minimized subwindow can be visible too and would
    // otherwise be counted as a panel.
    for (QMdiSubWindow* pWindow : pFrame->GetMdiArea()->subWindowList()) {
      if (pWindow->isMinimized())
        ++nMinimized;
      else if (pWindow->isVisible())
        panels << pWindow->frameGeometry();
    }
    QCOMPARE(panels.size(), CDemoSetup::IndicatorCount());
    QCOMPARE(nMinimized, 1);
    for (int i = 0; i < panels.size(); ++i) {
      for (int j = i + 1; j < panels.size(); ++j)
        QVERIFY(!panels[i].intersects(panels[j]));
    }

    auto* pLabel = pFrame->statusBar()->findChild<QLabel*>(QStringLiteral("labelDemo"));
    QVERIFY(pLabel);
    // The label ends with the log's path: the text after the last " in " is taken, so the path
    // itself must not contain those characters.
    const QString strLog = pLabel->text().section(QStringLiteral(" in "), -1);
    QVERIFY2(strLog.startsWith(m_tmp.path()), qPrintable(pLabel->text()));
    // The weighing log fills from the simulated indicators' printouts.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(strLog).size() > 0, 60000);

    QVERIFY(pFrame->close());
    QVERIFY2(prompt.m_texts.isEmpty(), qPrintable(prompt.m_texts.join(QLatin1Char('\n'))));
    // Closing the demo leaves its log on the disk.
    QVERIFY(QFileInfo::exists(strLog));
  }

  void forNeedsSeconds()
  {
    CWevoApp app;
    // "soon" is not a number of seconds, so InitInstance returns 2 instead of the nullopt that a
    // successful start gives.
    QCOMPARE(app.InitInstance({QStringLiteral("wevo"), QStringLiteral("--for"), QStringLiteral("soon")}),
             std::optional<int>(2));
  }

private:
  QTemporaryDir m_tmp;
};

QTEST_MAIN(tst_DesktopDemo)
#include "tst_desktopdemo.moc"
