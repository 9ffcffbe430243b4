/*
 * Drives the set-up dialogs of the file, serial, printer and display outputs through their fields
 * and buttons, then checks what reached the output object. A modal dialog holds up the call that
 * opens it, so a test first queues its steps on a CModalScript and then calls Configure or clicks
 * a button; the steps are worked through in the order queued. The outputs are not handed the
 * COutputKindDialogs object, which init builds over a fresh main window before each test. The
 * display tests go on to where the output's window stands and how long it lives.
 */
#include "core/output/DisplayOutput.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputFactory.h"
#include "core/output/OutputMap.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"
#include "gui/output/DisplayOutputDlg.h"
#include "gui/output/DisplayOutputWnd.h"
#include "gui/output/FileOutputDlg.h"
#include "gui/output/OutputConfigDlg.h"
#include "gui/output/OutputKindDialogs.h"
#include "gui/output/OutputPropDlg.h"
#include "gui/output/PrinterOutputDlg.h"
#include "gui/output/SerialOutputDlg.h"
#include "tests/gui/ModalScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// pszButton has to be the object name of a button somewhere below pDialog, as the result is used
// without a check. click() runs the connected slots before it returns, so a press that opens
// another modal dialog can hold its own script step until that dialog closes.
void Press(QWidget* pDialog, const char* pszButton)
{
  pDialog->findChild<QPushButton*>(QLatin1String(pszButton))->click();
}

QLineEdit* Edit(QWidget* pDialog, const char* pszName)
{
  return pDialog->findChild<QLineEdit*>(QLatin1String(pszName));
}

QComboBox* Combo(QWidget* pDialog, const char* pszName)
{
  return pDialog->findChild<QComboBox*>(QLatin1String(pszName));
}

} // namespace

class TestOutputKindDialogs : public QObject
{
  Q_OBJECT

private slots:
  void init()
  {
    m_pMain = std::make_unique<QWidget>();
    m_pMain->resize(600, 400);
    m_pMain->move(100, 100);
    m_pMain->show();
    m_pDialogs = std::make_unique<COutputKindDialogs>(m_pMain.get());
  }
  void cleanup()
  {
    // The dialogs object was built on a plain pointer to the main window, so it goes while that
    // window still exists.
    m_pDialogs.reset();
    m_pMain.reset();
  }

  // The way a user adds an output: Add opens the properties dialog, Setup opens the file dialog
  // from it, and OK there leads back to the properties, which need an OK of their own. That is why
  // COutputPropDlg has two steps.
  void fileOutputThroughSetup()
  {
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("weights.log"));
    COutputMap outputs;
    COutputConfigDlg page(&outputs);
    page.show();
    CModalScript script;
    script
        .Then<COutputPropDlg>([](COutputPropDlg* pDialog) {
          Edit(pDialog, "editName")->setText(QStringLiteral("Log"));
          auto* pTypes = pDialog->findChild<QListWidget*>(QStringLiteral("listType"));
          pTypes->setCurrentItem(pTypes->findItems(QStringLiteral("file"), Qt::MatchExactly).first());
          Press(pDialog, "buttonSetup");
        })
        .Then<CFileOutputDlg>([&](CFileOutputDlg* pDialog) {
          QCOMPARE(Edit(pDialog, "editName")->text(), QStringLiteral("Log"));
          QVERIFY(!Edit(pDialog, "editName")->isEnabled());
          Edit(pDialog, "editFileName")->setText(strPath);
          Press(pDialog, "buttonOk");
        })
        .Then<COutputPropDlg>([](COutputPropDlg* pDialog) { Press(pDialog, "buttonOk"); });
    page.findChild<QPushButton*>(QStringLiteral("buttonAdd"))->click();
    // Waits in the event loop rather than asking once, as steps may still be due when click()
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(script.IsDone(), 10000);
    auto* pFile = dynamic_cast<CFileOutput*>(outputs.Find(QStringLiteral("Log")));
    QVERIFY(pFile);
    QCOMPARE(pFile->m_strFileName, strPath);
    // The file is there already, though the test never calls Open on the output.
    QVERIFY(QFile::exists(strPath));
    QCOMPARE(page.GetList()->topLevelItem(0)->text(2), strPath);
  }

  // Calls Configure twice on one output. The first call shows the file dialog three times and the
  // warning twice: Cancel on the warning brings the dialog back with the name still in it, and OK
  // on the warning ends with 0.
  void fileThatCannotBeCreatedIsWarnedAbout()
  {
    QTemporaryDir dir;
    const QString strMissing = dir.filePath(QStringLiteral("no-such-dir/x.log"));
    const QString strGood = dir.filePath(QStringLiteral("good.log"));
    CFileOutput output;
    output.m_strName = QStringLiteral("Log");
    CModalScript script;
    script.Then<CFileOutputDlg>([](CFileOutputDlg* pDialog) { Press(pDialog, "buttonCancel"); })
        .Then<CFileOutputDlg>([&](CFileOutputDlg* pDialog) {
          // Cancel only shows the dialog again.
          Edit(pDialog, "editFileName")->setText(strMissing);
          Press(pDialog, "buttonOk");
        })
        .Answer(QMessageBox::Cancel)
        .Then<CFileOutputDlg>([&](CFileOutputDlg* pDialog) {
          QCOMPARE(Edit(pDialog, "editFileName")->text(), strMissing);
          Press(pDialog, "buttonOk");
        })
        .Answer(QMessageBox::Ok);
    QCOMPARE(output.Configure(), 0);
    QVERIFY(script.IsDone());
    QCOMPARE(script.m_messages.size(), 2);
    QVERIFY(script.m_messages.first().startsWith(QStringLiteral("Cannot create the output file (") +
                                                 strMissing + ")"));
    // OK on the warning keeps the name anyway.
    QCOMPARE(output.m_strFileName, strMissing);

    QFile file(strGood);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Eight bytes, so that the size of 0 checked below can only come from clearing the file.
    file.write("12.5 kg\n");
    file.close();
    output.m_strFileName = strGood;
    // The script has run out by now and takes further steps. After Yes the file dialog is up again
    // and needs an OK to end Configure.
    script.Then<CFileOutputDlg>([](CFileOutputDlg* pDialog) { Press(pDialog, "buttonClearFile"); })
        .Answer(QMessageBox::Yes)
        .Then<CFileOutputDlg>([](CFileOutputDlg* pDialog) { Press(pDialog, "buttonOk"); });
    QCOMPARE(output.Configure(), 0);
    QCOMPARE(QFileInfo(strGood).size(), 0);
    QCOMPARE(script.m_nNotOnTop, 0);
  }

  // The stored numbers must come up as the matching entries, parity 2 as even, and OK must carry
  // the choices back. The data bits are not touched in the dialog and have to stay at 7.
  void serialOutputShowsAndTakesItsSettings()
  {
    CSerialOutput output;
    output.m_strName = QStringLiteral("Port");
    output.m_strPort = QStringLiteral("/dev/ttyUSB7");
    output.m_nBaudRate = 19200;
    output.m_nParity = 2;
    output.m_nDataBits = 7;
    output.m_nStopBits = 2;
    CModalScript script;
    script.Then<CSerialOutputDlg>([](CSerialOutputDlg* pDialog) {
      QCOMPARE(Combo(pDialog, "comboPort")->currentText(), QStringLiteral("/dev/ttyUSB7"));
      QCOMPARE(Combo(pDialog, "comboSpeed")->currentText(), QStringLiteral("19200"));
      QCOMPARE(Combo(pDialog, "comboParity")->currentText(), QStringLiteral("even"));
      QCOMPARE(Combo(pDialog, "comboDataBits")->currentText(), QStringLiteral("7"));
      QCOMPARE(Combo(pDialog, "comboStopBits")->currentText(), QStringLiteral("2"));
      Combo(pDialog, "comboPort")->setEditText(QStringLiteral("COM7"));
      Combo(pDialog, "comboSpeed")->setCurrentText(QStringLiteral("115200"));
      Combo(pDialog, "comboStopBits")->setCurrentIndex(1);
      Press(pDialog, "buttonOk");
    });
    QCOMPARE(output.Configure(), 0);
    QCOMPARE(output.m_strPort, QStringLiteral("COM7"));
    QCOMPARE(output.m_nBaudRate, 115200u);
    QCOMPARE(output.m_nStopBits, quint8(1));
    QCOMPARE(output.m_nDataBits, quint8(7));

    // Unlike the file dialog, this one ends on Cancel: Configure returns -1, and the 300 picked
    // here does not reach the output.
    script.Then<CSerialOutputDlg>([](CSerialOutputDlg* pDialog) {
      Combo(pDialog, "comboSpeed")->setCurrentText(QStringLiteral("300"));
      Press(pDialog, "buttonCancel");
    });
    QCOMPARE(output.Configure(), -1);
    QCOMPARE(output.m_nBaudRate, 115200u);
  }

  void printerOutputTakesATypedName()
  {
    CPrinterOutput output;
    output.m_strName = QStringLiteral("Paper");
    CModalScript script;
    script.Then<CPrinterOutputDlg>([](CPrinterOutputDlg* pDialog) {
      // Sets the edit text, not a list entry, so the machine running the test needs no printer
      // called Office.
      Combo(pDialog, "comboPrinter")->setEditText(QStringLiteral("Office"));
      Press(pDialog, "buttonOk");
    });
    QCOMPARE(output.Configure(), 0);
    QCOMPARE(output.m_strPrinterName, QStringLiteral("Office"));
  }

  // Follows one display output from creation to removal: its window exists hidden before Open,
  // takes its settings from Configure at once, appears with Open, hides with Close and is
  // destroyed with the output.
  void displayOutputWindowStaysAndKeepsItsPlace()
  {
    std::unique_ptr<COutput> pMade = CreateOutput(OUTPUT_TYPE_DISPLAY);
    auto* pDisplay = static_cast<CDisplayOutput*>(pMade.get());
    pDisplay->m_strName = QStringLiteral("Screen");
    auto* pWindow = static_cast<CDisplayOutputWnd*>(pDisplay->GetWindow());
    QVERIFY(pWindow);
    QDialog* pDialog = pWindow->GetDialog();
    QCOMPARE(pDialog->parentWidget(), m_pMain.get());
    QVERIFY(pDialog->windowFlags() & Qt::Tool);
    QVERIFY(!pDialog->isVisible());

    CModalScript script;
    script.Then<CDisplayOutputDlg>([](CDisplayOutputDlg* pSettings) {
      Edit(pSettings, "editTitle")->setText(QStringLiteral("Weights"));
      pSettings->findChild<QCheckBox*>(QStringLiteral("checkAutoClear"))->setChecked(true);
      Press(pSettings, "buttonOk");
    });
    QCOMPARE(pDisplay->Configure(), 0);
    QCOMPARE(pDialog->windowTitle(), QStringLiteral("Weights"));
    QCOMPARE(pDisplay->m_bAutoClear, 1);

    QCOMPARE(pDisplay->Open(), 0);
    QVERIFY(pDialog->isVisible());
    // With auto clear on, the second Write replaces the first: A and then B leave B, not AB.
    pDisplay->Write("A", 1);
    pDisplay->Write("B", 1);
    QCOMPARE(pDialog->findChild<QTextEdit*>()->toPlainText(), QStringLiteral("B"));
    // Neither a close request nor Escape may hide the window; that is left to Close of the output,
    // further down.
    pDialog->close();
    QTest::keyClick(pDialog, Qt::Key_Escape);
    QVERIFY(pDialog->isVisible());

    // The offset counts from the top left corner of the main window's frame, not from the
    // screen's.
    pWindow->MoveTo(QPoint(100, 50));
    QCOMPARE(pWindow->GetOffset(), QPoint(100, 50));
    QCOMPARE(pDialog->frameGeometry().topLeft(), m_pMain->frameGeometry().topLeft() + QPoint(100, 50));
    QCOMPARE(pDisplay->Close(), 0);
    QVERIFY(!pDialog->isVisible());

    // The window goes with its output, as when a display output is removed on the Outputs page.
    QPointer<QDialog> pGone(pDialog);
    pMade.reset();
    QVERIFY(pGone.isNull());
  }

  void newDisplayWindowOpensClearOfThePanels()
  {
    // The program's main window: a row of panels in its window area, wider than there is room for
    // a display window beside them.
    m_pDialogs.reset();
    // Locals go in reverse order at the end of the test: first the outputs in made, then dialogs,
    // then this window.
    QMainWindow main;
    auto* pArea = new QMdiArea;
    main.setCentralWidget(pArea);
    main.setGeometry(40, 30, 1200, 800);
    QList<QMdiSubWindow*> panels;
    // The panels start at 0, 380 and 760. The last is at least 360 wide and so ends at 1120 or
    // beyond, which leaves at most 80 of the 1200 beside it.
    for (int i = 0; i < 3; ++i) {
      auto* pPanel = new QWidget;
      pPanel->setFixedSize(360, 230);
      panels << pArea->addSubWindow(pPanel);
      panels.last()->move(i * 380, 0);
    }
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    COutputKindDialogs dialogs(&main);

    std::vector<std::unique_ptr<COutput>> made;
    QList<QRect> taken;
    // A subwindow's pos() counts from the viewport of the area, so it is mapped to the screen to
    // be comparable with the frameGeometry() of the dialogs.
    for (QMdiSubWindow* pPanel : panels)
      taken << QRect(pArea->viewport()->mapToGlobal(pPanel->pos()), pPanel->size());
    const QRect rcArea(pArea->viewport()->mapToGlobal(QPoint(0, 0)), pArea->viewport()->size());
    const auto fnDialog = [&made](size_t nIndex) {
      return static_cast<CDisplayOutputWnd*>(static_cast<CDisplayOutput*>(made[nIndex].get())->GetWindow())
          ->GetDialog();
    };
    for (int i = 0; i < 2; ++i) {
      made.push_back(CreateOutput(OUTPUT_TYPE_DISPLAY));
      QCOMPARE(made.back()->Open(), 0);
      QDialog* pDialog = fnDialog(made.size() - 1);
      QVERIFY(pDialog->isVisible());
      const QRect rcDialog = pDialog->frameGeometry();
      // Inside the window area, below the panels, and clear of the display window opened before.
      QVERIFY2(rcArea.contains(rcDialog),
               qPrintable(QStringLiteral("%1,%2").arg(rcDialog.x()).arg(rcDialog.y())));
      for (const QRect& rc : taken)
        QVERIFY2(!rc.intersects(rcDialog),
                 qPrintable(QStringLiteral("%1,%2 covers a window").arg(rcDialog.x()).arg(rcDialog.y())));
      taken << rcDialog;
    }

    // One with a place of its own keeps it.
    made.push_back(CreateOutput(OUTPUT_TYPE_DISPLAY));
    auto* pStored =
        static_cast<CDisplayOutputWnd*>(static_cast<CDisplayOutput*>(made.back().get())->GetWindow());
    pStored->MoveTo(QPoint(100, 50));
    QCOMPARE(made.back()->Open(), 0);
    QCOMPARE(pStored->GetOffset(), QPoint(100, 50));

    // The window manager moves the main window once it has framed it, panels and all: a window
    // placed clear follows, one the user has moved stays where the user put it.
    const QPoint ptFirst = fnDialog(0)->frameGeometry().topLeft();
    // Moving the dialog itself acts as the user's move; five pixels are enough to end the
    // following.
    fnDialog(1)->move(fnDialog(1)->pos() + QPoint(5, 5));
    const QPoint ptMoved = fnDialog(1)->pos();
    const QPoint ptStored = fnDialog(2)->pos();
    main.move(main.pos() + QPoint(0, 60));
    // Once this window has followed, the move of the main window has been dealt with, so the two
    // checks after it do not pass merely because nothing has happened yet.
    QTRY_COMPARE(fnDialog(0)->frameGeometry().topLeft(), ptFirst + QPoint(0, 60));
    QCOMPARE(fnDialog(1)->pos(), ptMoved);
    QCOMPARE(fnDialog(2)->pos(), ptStored);
    for (auto& pOutput : made)
      QCOMPARE(pOutput->Close(), 0);
  }

private:
  std::unique_ptr<QWidget> m_pMain;
  std::unique_ptr<COutputKindDialogs> m_pDialogs;
};

QTEST_MAIN(TestOutputKindDialogs)
#include "tst_outputkinddialogs.moc"
