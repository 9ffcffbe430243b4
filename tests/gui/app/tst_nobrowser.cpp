#include "gui/app/MainFrame.h"
#include "gui/pictures/AboutBox.h"
#include "gui/pictures/LinkLabel.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int WAIT_MS = 15000;

// How the desktop fails to show a page.
enum NoBrowser : int {
  NO_OPENER = 0,    // nothing to start: no xdg-open, no browser
  OPENER_FAILS = 1, // xdg-open starts, finds no browser and gives up
};

} // namespace

// F1 and the About box's link on a desktop without a browser: both say so, with the same text,
// whether nothing could be started or the desktop's opener gave up after it started.
class tst_NoBrowser : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase()
  {
    QVERIFY(IsolateUserSettings());
    QVERIFY(m_empty.isValid());
    QVERIFY(m_failing.isValid());
    // Debian's xdg-open ends at once with exit code 3 when the desktop names no browser; false ends
    // at once with a failure too.
    QVERIFY(QFile::link(QStringLiteral("/bin/false"), m_failing.filePath(QStringLiteral("xdg-open"))));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
  }
  void saysSo_data()
  {
    QTest::addColumn<bool>("bHelpKey");
    QTest::addColumn<int>("nHow");
    QTest::newRow("F1, nothing to start") << true << int(NO_OPENER);
    QTest::newRow("F1, the opener gives up") << true << int(OPENER_FAILS);
    QTest::newRow("About link, the opener gives up") << false << int(OPENER_FAILS);
  }
  void saysSo()
  {
    QFETCH(bool, bHelpKey);
    QFETCH(int, nHow);
    CSearchPathOnly searchPath((nHow == NO_OPENER ? m_empty : m_failing).path());
    CRecordingPrompt prompt;
    if (bHelpKey) {
      CMainFrame frame(QStringList{}, &prompt);
      frame.show();
      auto* pHelp = frame.findChild<QAction*>(QStringLiteral("actionHelp"));
      QVERIFY(pHelp);
      QCOMPARE(pHelp->shortcut(), QKeySequence(Qt::Key_F1));
      pHelp->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(!prompt.m_texts.isEmpty(), WAIT_MS);
    } else {
      CAboutBox box;
      box.GetLinkLabel()->SetPrompt(&prompt);
      box.show();
      QTest::mouseClick(box.GetLinkLabel(), Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(!prompt.m_texts.isEmpty(), WAIT_MS);
      QVERIFY(!box.GetLinkLabel()->IsVisited());
    }
    QCOMPARE(prompt.m_texts, QStringList{"Unable to open hyperlink:\n\nThe specified file was not found."});
    QCOMPARE(prompt.m_icons, QList<int>{PROMPT_ICON_WARNING});
  }

private:
  QTemporaryDir m_empty;
  QTemporaryDir m_failing;
};

QTEST_MAIN(tst_NoBrowser)
#include "tst_nobrowser.moc"
