/*
 * Tests the terminal from the text it shows to the commands typed into it. The first tests feed
 * traffic straight into a CTerminalView and compare the plain text, line limit and caret. The
 * others work through a document: a key typed opens the direct-command dialog, whose command goes
 * to a simulated indicator and comes back as shown traffic, and a failing output reports into the
 * same view. Messages go to a recording prompt, so a test can check that one was given, or that
 * none was.
 */
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "gui/app/DesktopDialogs.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/line/DirectCommandDlg.h"
#include "gui/line/TerminalFrame.h"
#include "gui/line/TerminalView.h"
#include "sim/SimBus.h"
#include "tests/core/output/WriteObstacles.h"
#include "tests/gui/GuiTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>

namespace {

// Upper limit in milliseconds for waits on the line; a wait ends as soon as its condition holds.
constexpr int WAIT_MS = 10000;

// Runs fnAct on the direct-command dialog as soon as it is up, from inside its modal loop.
void WhenDialogOpens(std::function<void(CDirectCommandDlg*)> fnAct)
{
  // On the heap because this function returns before the dialog exists; the timer deletes itself
  // once the dialog was found. Anything fnAct captures by reference must live until then.
  auto* pTimer = new QTimer;
  pTimer->setInterval(5);
  QObject::connect(pTimer, &QTimer::timeout, [pTimer, fnAct] {
    // Polls, since the dialog is created later inside the key press and the caller has no pointer
    // to it.
    auto* pDlg = qobject_cast<CDirectCommandDlg*>(QApplication::activeModalWidget());
    // Focus arrives with the window's activation, an event of its own that may come after it shows.
    if (!pDlg || !pDlg->isVisible() || !pDlg->isActiveWindow())
      return;
    // Stopped before fnAct runs, so that events handled inside fnAct cannot start it a second
    // time.
    pTimer->stop();
    pTimer->deleteLater();
    fnAct(pDlg);
  });
  pTimer->start();
}

} // namespace

class tst_Terminal : public QObject
{
  Q_OBJECT

private slots:
  void appendRule_data();
  void appendRule();
  void oldestLinesGoAtTheCap();
  void typingOfflineShowsMessage();
  void directCommandFlow();
  void outputOutageShowsInTerminalAndStatusBar();
};

// Rules for showing raw traffic: CR LF becomes one line break, a lone LF is dropped, and the
// control bytes 1 and 2 are spelled out as [SOT] and [STX].
void tst_Terminal::appendRule_data()
{
  QTest::addColumn<QStringList>("pieces");
  QTest::addColumn<QString>("shown");
  // The literals are split after the control byte because a hex escape takes all hex digits that
  // follow; "\x01075" would be read as one character.
  QTest::newRow("command and reply") << QStringList{"\x01"
                                                    "075\r\n",
                                                    "\x02"
                                                    "5\r\n"}
                                     << QStringLiteral("[SOT]075\n[STX]5\n");
  // A piece does not start a line of its own; only the CR LF before it does, and an empty piece
  // adds nothing.
  QTest::newRow("reply continues the line") << QStringList{"\x01"
                                                           "07Y\r\n",
                                                           "", "?S\r\n"}
                                            << QStringLiteral("[SOT]07Y\n?S\n");
  // "c" and "d" end up joined because the LF between them has no CR.
  QTest::newRow("CR LF pairs, lone LF") << QStringList{"a\r\nb\r\nc\nd"} << QStringLiteral("a\nb\ncd");
  QTest::newRow("empty listen") << QStringList{"\n", "\n\n"} << QString();
  QTest::newRow("8-bit text") << QStringList{QStringLiteral("12\u00b0C")} << QStringLiteral("12\u00b0C");
}

void tst_Terminal::appendRule()
{
  QFETCH(QStringList, pieces);
  QFETCH(QString, shown);
  CWevoDoc doc(QStringList{});
  CTerminalView view(&doc);
  view.resize(300, 200);
  view.show();
  // Fed piece by piece, as the result must not depend on the traffic arriving in one go.
  for (const QString& strPiece : pieces)
    view.AppendTraffic(strPiece);
  QCOMPARE(view.toPlainText(), shown);
  // The caret has to stay behind the newest text with nothing selected.
  QVERIFY(view.textCursor().atEnd());
  QVERIFY(!view.textCursor().hasSelection());
}

void tst_Terminal::oldestLinesGoAtTheCap()
{
  CWevoDoc doc(QStringList{});
  CTerminalView view(&doc);
  view.resize(300, 200);
  view.show();
  const int nLines = TERMINAL_MAX_LINES + 5;
  for (int n = 0; n < nLines; ++n)
    view.AppendTraffic(QStringLiteral("line %1\r\n").arg(n));
  QCOMPARE(view.blockCount(), TERMINAL_MAX_LINES);
  // The last block is the empty one after the final line break.
  QCOMPARE(view.document()->firstBlock().text(),
           QStringLiteral("line %1").arg(nLines - TERMINAL_MAX_LINES + 1));
  QCOMPARE(view.document()->lastBlock().previous().text(), QStringLiteral("line %1").arg(nLines - 1));
  QVERIFY(view.textCursor().atEnd());
  // Scrolled to the newest line.
  QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

void tst_Terminal::typingOfflineShowsMessage()
{
  CRecordingPrompt prompt;
  QWidget parent;
  CDesktopDialogs dialogs(&parent);
  CWevoDoc doc(QStringList{});
  doc.SetPrompt(&prompt);
  // Real dialogs are attached, so that no dialog opens below because the line is off-line, not
  // because there is none to open.
  doc.SetDialogs(&dialogs);
  CTerminalView view(&doc);
  view.show();
  QTest::keyClick(&view, Qt::Key_5);
  QCOMPARE(prompt.m_texts, QStringList{"Error accessing communication line: not on-line."});
  QCOMPARE(prompt.m_icons, QList<int>{PROMPT_ICON_STOP});
  // The digit typed must not land in the view as text; it shows traffic only.
  QVERIFY(view.toPlainText().isEmpty());
  QVERIFY(!QApplication::activeModalWidget());
}

void tst_Terminal::directCommandFlow()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(7));
  QTemporaryDir dir;
  const QString strPath = dir.filePath(QStringLiteral("line.rv3"));
  // The set-up file names the bus's port, so the document opened from it talks to indicator 7 on
  // the simulated line.
  QVERIFY(WriteSetup(strPath, bus.SlavePath()));

  CRecordingPrompt prompt;
  QMdiArea area;
  area.resize(600, 400);
  area.show();
  CDesktopDialogs dialogs(&area);
  CTerminalTemplate docs(&area, &prompt, &dialogs, nullptr, QStringList{});
  CWevoDoc* pDoc = docs.OpenDocumentFile(strPath);
  QVERIFY(pDoc);
  CTerminalView* pView = docs.GetTerminalFrame(pDoc)->GetView();

  // A digit typed opens the dialog with that digit, the caret after it; sent to 07. The checks
  // come after the dialog closed, so a failing one cannot leave it open.
  QString strCommand;
  int nCursor = -1;
  bool bSelected = true;
  bool bFocused = false;
  QStringList addresses;
  WhenDialogOpens([&](CDirectCommandDlg* pDlg) {
    auto* pEdit = pDlg->findChild<QLineEdit*>(QStringLiteral("editCommand"));
    strCommand = pEdit->text();
    nCursor = pEdit->cursorPosition();
    bSelected = pEdit->hasSelectedText();
    bFocused = pEdit->hasFocus();
    auto* pCombo = pDlg->findChild<QComboBox*>(QStringLiteral("comboAddress"));
    for (int n = 0; n < pCombo->count(); ++n)
      addresses << pCombo->itemText(n);
    // Chosen by text, because the first entry is "(no address)" and shifts the rest: 07 stands at
    // index 8.
    pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("07")));
    pDlg->findChild<QPushButton*>(QStringLiteral("buttonSend"))->click();
  });
  // Opens the dialog and returns only after it has closed, so the captured values are ready to
  // check. WhenDialogOpens has to be called first.
  QTest::keyClick(pView, Qt::Key_5);
  QCOMPARE(strCommand, QStringLiteral("5"));
  QCOMPARE(nCursor, 1);
  QVERIFY(!bSelected);
  QVERIFY(bFocused);
  // 100 addresses from 00 to 99 and the entry for no address.
  QCOMPARE(addresses.size(), 101);
  QCOMPARE(addresses.first(), QStringLiteral("(no address)"));
  QCOMPARE(addresses.at(1), QStringLiteral("00"));
  QCOMPARE(addresses.last(), QStringLiteral("99"));
  // Address 07 and command 5 go out together behind the start byte, which reads as "[SOT]075".
  QTRY_VERIFY_WITH_TIMEOUT(pView->toPlainText().startsWith(QStringLiteral("[SOT]075\n")), WAIT_MS);
  QVERIFY(bus.WaitForRequest(0, WAIT_MS).has_value());

  // Enter reopens the last command and address; Cancel sends nothing.
  QString strSeenCommand;
  QString strSeenAddress;
  // Read before Cancel, to see what the dialog offered without any typing.
  WhenDialogOpens([&](CDirectCommandDlg* pDlg) {
    strSeenCommand = pDlg->findChild<QLineEdit*>(QStringLiteral("editCommand"))->text();
    strSeenAddress = pDlg->findChild<QComboBox*>(QStringLiteral("comboAddress"))->currentText();
    pDlg->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
  });
  QTest::keyClick(pView, Qt::Key_Return);
  QCOMPARE(strSeenCommand, QStringLiteral("5"));
  QCOMPARE(strSeenAddress, QStringLiteral("07"));

  // "(no address)": the command goes out as typed, without the address prefix.
  const QString strBefore = pView->toPlainText();
  // The length of strBefore marks where new traffic starts, so the earlier [SOT] line cannot
  // satisfy or spoil the checks below.
  WhenDialogOpens([](CDirectCommandDlg* pDlg) {
    pDlg->findChild<QLineEdit*>(QStringLiteral("editCommand"))->setText(QStringLiteral("?V"));
    pDlg->findChild<QComboBox*>(QStringLiteral("comboAddress"))->setCurrentIndex(0);
    pDlg->findChild<QPushButton*>(QStringLiteral("buttonSend"))->click();
  });
  // Space opens the dialog just as Enter does; neither is put into the command.
  QTest::keyClick(pView, Qt::Key_Space);
  QTRY_VERIFY_WITH_TIMEOUT(pView->toPlainText().mid(strBefore.size()).contains(QStringLiteral("?V\n")),
                           WAIT_MS);
  QVERIFY(!pView->toPlainText().mid(strBefore.size()).contains(QStringLiteral("[SOT]")));
  QVERIFY(prompt.m_texts.isEmpty());
}

// A log file another writer holds: the outage and its end are told once each, in the document's
// terminal and for the status bar.
void tst_Terminal::outputOutageShowsInTerminalAndStatusBar()
{
  QTemporaryDir dir;
  const QString strPath = dir.filePath(QStringLiteral("plain.rv3"));
  QVERIFY(WriteSetup(strPath));
  const QString strLog = dir.filePath(QStringLiteral("held.log"));
  // Taken before the output is opened, so already the first write meets a held file.
  CHeldLock lock(strLog);
  QVERIFY(lock.IsSet());

  CRecordingPrompt prompt;
  QMdiArea area;
  CDesktopDialogs dialogs(&area);
  CTerminalTemplate docs(&area, &prompt, &dialogs, nullptr, QStringList{});
  QSignalSpy status(&docs, &CTerminalTemplate::StatusReport);
  CWevoDoc* pDoc = docs.OpenDocumentFile(strPath);
  QVERIFY(pDoc);
  auto* pLog = new CFileOutput;
  pLog->m_strName = QStringLiteral("Log");
  pLog->m_strFileName = strLog;
  // The output is handed to the document's map; the test does not delete it.
  pDoc->GetOutputs().Add(pLog);
  pDoc->OpenOutputs();
  // 8 is the length of "record" with CR and LF. Both writes return 0 although the file is held,
  // because the records are kept for later.
  QCOMPARE(pDoc->WriteOutput(QStringLiteral("Log"), "record\r\n", 8), 0);
  QCOMPARE(pDoc->WriteOutput(QStringLiteral("Log"), "record\r\n", 8), 0);
  // Two records failed to reach the file, but one report is expected for the whole outage.
  QTRY_COMPARE_WITH_TIMEOUT(status.size(), 1, 30000);
  const QString strFailed = status.first().first().toString();
  // Only the beginning is compared; what follows the bracket is left open.
  QVERIFY2(
      strFailed.startsWith(QStringLiteral("Output Log failed: %1: held by another program (").arg(strLog)),
      qPrintable(strFailed));
  CTerminalView* pView = docs.GetTerminalFrame(pDoc)->GetView();
  QCOMPARE(pView->toPlainText(), strFailed + u'\n');

  lock.Lift();
  const QString strRecovered = QStringLiteral("Output Log works again; kept records written: 2.");
  // The report comes after the kept records have been written, and its count of 2 matches the two
  // writes above.
  QTRY_COMPARE_WITH_TIMEOUT(status.size(), 2, 30000);
  QCOMPARE(status.last().first().toString(), strRecovered);
  QCOMPARE(pView->toPlainText(), strFailed + u'\n' + strRecovered + u'\n');
}

QTEST_MAIN(tst_Terminal)
#include "tst_terminal.moc"
