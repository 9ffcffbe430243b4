/*
 * Runs documents against simulated indicators, silences some of them and checks that the trouble
 * shows in the Indicators and Events windows, the line pane and the status bar. A helper writes
 * each set-up with the line stored on-line, so opening the file starts the polling. The first two
 * tests share one bus and set-up with addresses 2, 5 and 9, while the third makes its own with
 * twelve indicators. The tests wait for a healthy state before they set a fault, so that the
 * change they see comes from the fault.
 */
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "core/health/EventTexts.h"
#include "core/health/IndicatorHealth.h"
#include "core/health/LineHealth.h"
#include "core/line/IndicatorLine.h"
#include "gui/app/MainFrame.h"
#include "gui/app/OverviewWindows.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/line/EventsModel.h"
#include "gui/line/EventsWnd.h"
#include "gui/line/IndicatorsModel.h"
#include "gui/line/IndicatorsWnd.h"
#include "sim/SimBus.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int WAIT_MS = 15000;

// Reads the display role, the text a view would show, whatever type lies beneath it.
QString Cell(const QAbstractItemModel* pModel, int nRow, int nColumn)
{
  return pModel->data(pModel->index(nRow, nColumn)).toString();
}

// Puts simulated indicators at addresses on bus, which must be open, and writes a set-up at strPath
// that polls them every nRefreshMs under the names strName with their address, stored on-line.
bool WriteLineSetup(CSimBus& bus, const QList<int>& addresses, const QString& strName, quint32 nRefreshMs,
                    const QString& strPath)
{
  CWevoDoc doc(QStringList{});
  doc.GetLine().SetPortName(bus.SlavePath());
  // Stops at the first address the bus refuses. Nothing is written to strPath then, but the
  // indicators added before it stay on the bus.
  for (int nAddress : addresses) {
    if (!bus.AddIndicator(nAddress))
      return false;
    CScale* pScale = doc.GetScale(nAddress);
    pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    // strName needs a %1 for the address: "Silo %1" with address 5 becomes "Silo 5".
    pScale->m_strName = strName.arg(nAddress);
    pScale->m_nRefreshMs = nRefreshMs;
  }
  // Set before saving, so that the stored state goes into the file and the line comes up when it
  // is opened.
  doc.GetLine().SetStoredOnline(true);
  return doc.OnSaveDocument(strPath);
}

} // namespace

// The operator's overview in the main frame: the Indicators and Events windows of a document on
// simulated indicators, the line pane, and the Window menu's list of windows.
class tst_Overview : public QObject
{
  Q_OBJECT

private slots:
  // The order counts: the port must be open before its path goes into the set-up, and the
  // directory must exist before the file is written.
  void initTestCase()
  {
    QVERIFY(IsolateUserSettings());
    QVERIFY(m_dir.isValid());
    QVERIFY(m_bus.OpenPty());
    m_strSetup = m_dir.filePath(QStringLiteral("line.rv3"));
    QVERIFY(WriteLineSetup(m_bus, {2, 5, 9}, QStringLiteral("Silo %1"), 100, m_strSetup));
  }
  void silentIndicatorSeenInOneLook();
  void windowMenuRestoresAMinimizedPanel();
  void twoOfTwelveSilentSeenInOneLook();

private:
  // The directory holds both set-ups and the saved events, and is removed with this object. The
  // bus stays open across tests, so one that sets a fault on it has to clear the fault again.
  QTemporaryDir m_dir;
  CSimBus m_bus;
  QString m_strSetup;
};

void tst_Overview::silentIndicatorSeenInOneLook()
{
  CRecordingPrompt prompt;
  CMainFrame frame(QStringList{}, &prompt);
  frame.resize(1280, 900);
  frame.show();
  CWevoDoc* pDoc = frame.GetTerminalTemplate().OpenDocumentFile(m_strSetup);
  QVERIFY(pDoc);
  frame.GetMdiArea()->setActiveSubWindow(frame.GetMdiArea()->subWindowList().first());
  auto* pLinePane = frame.findChild<QLabel*>(QStringLiteral("linePane"));
  QVERIFY(pLinePane);
  const QString strPort = m_bus.SlavePath() + QStringLiteral(" 9600 8N1");
  QTRY_COMPARE_WITH_TIMEOUT(pLinePane->text(), strPort + QStringLiteral(" on-line"), WAIT_MS);

  frame.findChild<QAction*>(QStringLiteral("actionIndicators"))->trigger();
  CIndicatorsWnd* pIndicators = frame.GetOverview().GetIndicatorsWnd(pDoc);
  QVERIFY(pIndicators && pIndicators->isVisible());
  QCOMPARE(pIndicators->windowTitle(), QStringLiteral("Indicators - line.rv3"));
  const QAbstractItemModel* pRows = pIndicators->GetView()->model();
  // One row for each configured address, in rising order: row 0 is address 2, row 1 is 5 and row 2
  // is 9. The checks below rely on it.
  QCOMPARE(pRows->rowCount(), 3);
  QTRY_COMPARE_WITH_TIMEOUT(Cell(pRows, 1, INDICATORS_COL_STATE), QStringLiteral("ok"), WAIT_MS);
  // A counted exchange shows that polling is under way before the indicator is silenced.
  QTRY_VERIFY_WITH_TIMEOUT(Cell(pRows, 1, INDICATORS_COL_EXCHANGES).toInt() > 0, WAIT_MS);

  // Events come while the Events window is closed: the status bar counts them.
  auto* pUnseen = frame.findChild<QLabel*>(QStringLiteral("unseenPane"));
  QVERIFY(pUnseen && pUnseen->isHidden());
  CSimFaults silent;
  silent.m_bSilent = true;
  QVERIFY(m_bus.SetFaults(5, silent));
  QTRY_COMPARE_WITH_TIMEOUT(Cell(pRows, 1, INDICATORS_COL_STATE), QStringLiteral("communication error"),
                            WAIT_MS);
  QCOMPARE(Cell(pRows, 1, INDICATORS_COL_ADDRESS), QStringLiteral("05"));
  // The cell has to agree with the health row's own time, to the second; a time read from the
  // clock here could differ.
  QCOMPARE(Cell(pRows, 1, INDICATORS_COL_SINCE),
           pDoc->GetHealth().GetRow(5)->m_since.toString(QStringLiteral("HH:mm:ss")));
  // Address 2 is on the same line and must not be drawn into its neighbour's trouble.
  QCOMPARE(Cell(pRows, 0, INDICATORS_COL_STATE), QStringLiteral("ok"));
  QTRY_COMPARE_WITH_TIMEOUT(pLinePane->text(), strPort + QStringLiteral(" on-line, 1 of 3 not answering"),
                            WAIT_MS);
  // Checked without waiting: once the line pane counts the failure, the event must have been
  // counted too.
  QVERIFY(pUnseen->isVisible());
  QCOMPARE(pUnseen->text(), QStringLiteral("New events: 1"));

  frame.findChild<QAction*>(QStringLiteral("actionEvents"))->trigger();
  CEventsWnd* pEvents = frame.GetOverview().GetEventsWnd(pDoc);
  QVERIFY(pEvents && pEvents->isVisible());
  // Opening the Events window counts as having seen the events, so the pane goes away.
  QVERIFY(pUnseen->isHidden());
  const CEventsModel* pLog = pEvents->GetModel();
  // The newest event is the last row.
  QCOMPARE(Cell(pLog, pLog->rowCount() - 1, EVENTS_COL_TEXT),
           QStringLiteral("05 Silo 5: communication error"));
  pEvents->GetView()->selectRow(pLog->rowCount() - 1);
  // Only the end of the line is compared: two spaces, the event's text and a newline.
  QVERIFY(pEvents->SelectedText().endsWith(QStringLiteral("  05 Silo 5: communication error\n")));
  const QString strSaved = m_dir.filePath(QStringLiteral("events.txt"));
  QString strError;
  QVERIFY2(pEvents->SaveText(strSaved, strError), qPrintable(strError));
  QFile saved(strSaved);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  // The file has one newline for each event in the log.
  QCOMPARE(saved.readAll().count('\n'), pLog->rowCount());
  SaveShot(&frame, QStringLiteral("overview-silent"));

  // Double-clicking the failing row brings its panel to the front, also from minimized.
  QMdiSubWindow* pPanel = nullptr;
  // The panel is found by the address at the end of its title, two digits in brackets.
  for (QMdiSubWindow* pWindow : frame.GetMdiArea()->subWindowList()) {
    if (pWindow->windowTitle().endsWith(QStringLiteral("[05]")))
      pPanel = pWindow;
  }
  QVERIFY(pPanel);
  pPanel->showMinimized();
  // Raises the view's signal directly, so the test does not depend on where the row lies on
  // screen. Row 1 is again address 5.
  emit pIndicators->GetView()->activated(pRows->index(1, 0));
  QVERIFY(!pPanel->isMinimized());
  QCOMPARE(frame.GetMdiArea()->activeSubWindow(), pPanel);

  // Default faults mean none, so the indicator answers again; this also leaves the shared bus as
  // the next test expects it.
  QVERIFY(m_bus.SetFaults(5, CSimFaults()));
  QTRY_COMPARE_WITH_TIMEOUT(Cell(pRows, 1, INDICATORS_COL_STATE), QStringLiteral("ok"), WAIT_MS);
  QCOMPARE(Cell(pLog, pLog->rowCount() - 1, EVENTS_COL_TEXT), QStringLiteral("05 Silo 5: answering again"));

  // Closing the document takes its windows with it.
  QVERIFY(frame.GetTerminalTemplate().CloseDocument(pDoc));
  // No event loop runs in between, so the windows must be gone when CloseDocument() returns; a
  // deletion put off until later would still be found. The pointers to them and their models are
  // not to be used from here on.
  QCOMPARE(frame.findChild<CIndicatorsWnd*>(), nullptr);
  QCOMPARE(frame.findChild<CEventsWnd*>(), nullptr);
}

void tst_Overview::windowMenuRestoresAMinimizedPanel()
{
  CRecordingPrompt prompt;
  CMainFrame frame(QStringList{}, &prompt);
  frame.resize(1024, 768);
  frame.show();
  QVERIFY(frame.GetTerminalTemplate().OpenDocumentFile(m_strSetup));
  QMdiArea* pArea = frame.GetMdiArea();
  // Four windows for three indicators: the document's terminal and a panel for each. The order of
  // creation is also the order expected in the menu.
  const QList<QMdiSubWindow*> windows = pArea->subWindowList(QMdiArea::CreationOrder);
  QCOMPARE(windows.size(), 4);
  QMdiSubWindow* pPanel = windows.at(2);
  pPanel->showMinimized();
  QVERIFY(pPanel->isMinimized());

  auto* pMenu = frame.findChild<QMenu*>(QStringLiteral("menuWindow"));
  QVERIFY(pMenu);
  // The entries are brought up to date when the menu is about to show, so the signal is raised
  // without opening it.
  emit pMenu->aboutToShow();
  QList<QAction*> entries;
  for (QAction* pAction : pMenu->actions()) {
    // Being checkable tells the window entries from the menu's ordinary commands.
    if (pAction->isCheckable())
      entries << pAction;
  }
  // Every window by number in the order they came, the active one checked.
  QCOMPARE(entries.size(), 4);
  for (int n = 0; n < entries.size(); ++n) {
    // Numbering starts at 1: the panel at index 2 has an entry that begins with "&3 ".
    QVERIFY(entries.at(n)->text().startsWith(QStringLiteral("&%1 ").arg(n + 1)));
    // currentSubWindow() still gives a window when the application itself is not active, where
    // activeSubWindow() may give null.
    QCOMPARE(entries.at(n)->isChecked(), windows.at(n) == pArea->currentSubWindow());
  }
  QVERIFY(entries.at(2)->text().endsWith(pPanel->windowTitle()));
  entries.at(2)->trigger();
  QVERIFY(!pPanel->isMinimized());
  QCOMPARE(pArea->activeSubWindow(), pPanel);
  // A restored panel keeps its own size, the picture whole.
  QCOMPARE(pPanel->size(), windows.at(1)->size());
}

void tst_Overview::twoOfTwelveSilentSeenInOneLook()
{
  // Twelve indicators on a line of their own, on the smallest screen the program is made for.
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  const QString strSetup = m_dir.filePath(QStringLiteral("twelve.rv3"));
  QList<int> addresses;
  for (int nAddress = 1; nAddress <= 12; ++nAddress)
    addresses << nAddress;
  // The set-up goes into the shared directory under a name of its own, with the path of this bus
  // and not of m_bus.
  QVERIFY(WriteLineSetup(bus, addresses, QStringLiteral("Filler %1"), 200, strSetup));
  CRecordingPrompt prompt;
  CMainFrame frame(QStringList{}, &prompt);
  frame.resize(1024, 768);
  frame.show();
  CWevoDoc* pDoc = frame.GetTerminalTemplate().OpenDocumentFile(strSetup);
  QVERIFY(pDoc);
  frame.GetMdiArea()->setActiveSubWindow(frame.GetMdiArea()->subWindowList().first());
  frame.findChild<QAction*>(QStringLiteral("actionIndicators"))->trigger();
  CIndicatorsWnd* pIndicators = frame.GetOverview().GetIndicatorsWnd(pDoc);
  QVERIFY(pIndicators && pIndicators->isVisible());
  const QAbstractItemModel* pRows = pIndicators->GetView()->model();
  QCOMPARE(pRows->rowCount(), 12);
  // All twelve must be well first, so that an error found later can only have begun after the
  // faults were set.
  for (int nRow = 0; nRow < 12; ++nRow)
    QTRY_COMPARE_WITH_TIMEOUT(Cell(pRows, nRow, INDICATORS_COL_STATE), QStringLiteral("ok"), WAIT_MS);

  // Addresses 4 and 10 are rows 3 and 9.
  const QList<int> silentAddresses{4, 10};
  CSimFaults silent;
  silent.m_bSilent = true;
  for (int nAddress : silentAddresses)
    QVERIFY(bus.SetFaults(nAddress, silent));
  auto* pLinePane = frame.findChild<QLabel*>(QStringLiteral("linePane"));
  // Waits for the full count, as the two failures may be noticed one after the other; a pane
  // reading "1 of 12" does not end the wait.
  QTRY_COMPARE_WITH_TIMEOUT(pLinePane->text(),
                            bus.SlavePath() + QStringLiteral(" 9600 8N1 on-line, 2 of 12 not answering"),
                            WAIT_MS);
  // Exactly those two in trouble, each with the time it began.
  for (int nRow = 0; nRow < 12; ++nRow) {
    // The addresses run from 1 to 12 without a gap, so the row gives the address directly.
    const int nAddress = nRow + 1;
    QCOMPARE(Cell(pRows, nRow, INDICATORS_COL_ADDRESS), CEventTexts::Address(nAddress));
    if (!silentAddresses.contains(nAddress)) {
      QCOMPARE(Cell(pRows, nRow, INDICATORS_COL_STATE), QStringLiteral("ok"));
      continue;
    }
    QCOMPARE(Cell(pRows, nRow, INDICATORS_COL_STATE), QStringLiteral("communication error"));
    QCOMPARE(Cell(pRows, nRow, INDICATORS_COL_SINCE),
             pDoc->GetHealth().GetRow(nAddress)->m_since.toString(QStringLiteral("HH:mm:ss")));
  }

  // In one look: every row in view and every column as wide as its texts, nothing to scroll to.
  QTableView* pView = pIndicators->GetView();
  // sizeHintForColumn() is public in QAbstractItemView but protected in QTableView, so it is
  // called through the base class. It is virtual, and the table's own version still runs.
  const QAbstractItemView* pItems = pView;
  // The viewport has no useful size until the window has been laid out, and the rectangle below is
  // taken only once.
  QTRY_VERIFY(pView->viewport()->height() > 0);
  const QRect rcViewport = pView->viewport()->rect();
  for (int nRow = 0; nRow < 12; ++nRow)
    QVERIFY2(rcViewport.contains(pView->visualRect(pRows->index(nRow, 0))),
             qPrintable(QString::number(nRow)));
  for (int nColumn = 0; nColumn < pRows->columnCount(); ++nColumn) {
    const QString strColumn = pRows->headerData(nColumn, Qt::Horizontal).toString();
    // The width has to be enough for the cells and, checked separately below, for the header,
    // since either may be the wider.
    QVERIFY2(pView->columnWidth(nColumn) >= pItems->sizeHintForColumn(nColumn), qPrintable(strColumn));
    QVERIFY2(pView->columnWidth(nColumn) >= pView->horizontalHeader()->sectionSizeHint(nColumn),
             qPrintable(strColumn));
  }
  // A scroll bar whose maximum is 0 has nowhere to go, so no part of the table lies out of view.
  QCOMPARE(pView->horizontalScrollBar()->maximum(), 0);
  QCOMPARE(pView->verticalScrollBar()->maximum(), 0);
  SaveShot(&frame, QStringLiteral("overview-two-of-twelve"));
}

QTEST_MAIN(tst_Overview)
#include "tst_overview.moc"
