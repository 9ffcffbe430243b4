/*
 * Writes a set-up for one simulated indicator to a temporary file, opens it in a main frame and
 * then hangs up the simulated line beneath it. The file carries the port name and the stored
 * on-line state, so opening it is enough to bring the line up. The test waits for the pane to read
 * on-line before it breaks the line, since a loss can only be reported for a line that was up.
 */
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/line/TerminalView.h"
#include "sim/SimBus.h"
#include "tests/gui/GuiTestSupport.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An upper limit in milliseconds: each wait ends as soon as its condition holds.
constexpr int WAIT_MS = 15000;

} // namespace

// What the line tells, where the user looks in the main frame: a line of the document's terminal,
// the status bar's message, and the line pane.
class tst_LineReports : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(IsolateUserSettings()); }
  void lostLineShown();
};

void tst_LineReports::lostLineShown()
{
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(3));
  const QString strSetup = dir.filePath(QStringLiteral("line.rv3"));
  {
    // Lives only in this block, so the writing document is gone before the frame opens the file.
    CWevoDoc doc(QStringList{});
    doc.GetLine().SetPortName(bus.SlavePath());
    CScale* pScale = doc.GetScale(3);
    pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    pScale->m_strName = QStringLiteral("Silo 3");
    pScale->m_nRefreshMs = 100;
    doc.GetLine().SetStoredOnline(true);
    QVERIFY(doc.OnSaveDocument(strSetup));
  }

  CRecordingPrompt prompt;
  CMainFrame frame(QStringList{}, &prompt);
  frame.resize(1024, 700);
  frame.show();
  CWevoDoc* pDoc = frame.GetTerminalTemplate().OpenDocumentFile(strSetup);
  QVERIFY(pDoc);
  frame.GetMdiArea()->setActiveSubWindow(frame.GetMdiArea()->subWindowList().first());
  auto* pTerminal = dynamic_cast<CTerminalView*>(pDoc->GetTerminalView());
  QVERIFY(pTerminal);
  auto* pLinePane = frame.findChild<QLabel*>(QStringLiteral("linePane"));
  QVERIFY(pLinePane);
  // The set-up names only the port, so the speed and format are those a fresh document brings.
  const QString strPort = bus.SlavePath() + QStringLiteral(" 9600 8N1");
  QTRY_COMPARE_WITH_TIMEOUT(pLinePane->text(), strPort + QStringLiteral(" on-line"), WAIT_MS);

  // The pty vanishes for good: its number belongs to the next program that makes one.
  bus.HangUp(100);
  const QString strLost = QStringLiteral("Line lost: ") + strPort;
  QTRY_COMPARE_WITH_TIMEOUT(pLinePane->text(), strPort + QStringLiteral(" line lost"), WAIT_MS);
  QTRY_VERIFY_WITH_TIMEOUT(pTerminal->toPlainText().contains(strLost), WAIT_MS);
  // Compared without waiting: the message must be there by the time the terminal holds its line.
  QCOMPARE(frame.statusBar()->currentMessage(), strLost);
  // Climbs from the view through its parents to the MDI window around it.
  for (QWidget* pWidget = pTerminal; pWidget; pWidget = pWidget->parentWidget()) {
    if (auto* pWindow = qobject_cast<QMdiSubWindow*>(pWidget))
      pWindow->showNormal();
  }
  SaveShot(&frame, QStringLiteral("line-lost"));
  // Told once, however long the line stays lost.
  QTest::qWait(1500);
  QCOMPARE(pTerminal->toPlainText().count(strLost), 1);
  QCOMPARE(pLinePane->text(), strPort + QStringLiteral(" line lost"));
}

QTEST_MAIN(tst_LineReports)
#include "tst_linereports.moc"
