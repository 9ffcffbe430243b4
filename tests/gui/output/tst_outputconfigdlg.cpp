/*
 * Drives the output configuration page, COutputConfigDlg, the way a user would, with real clicks
 * on its buttons and scripted answers for the dialogs those clicks open. A test fills a
 * COutputMap, shows a page over it, queues what to do in the COutputPropDlg and message boxes on a
 * CModalScript, and then clicks. Steps must be queued before the click, because the dialogs are
 * answered while the click is still being handled. Afterwards the test compares the map, the list
 * rows and the output objects, often by pointer, to tell an untouched output from a replaced one.
 */
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "core/output/SerialOutput.h"
#include "gui/output/OutputConfigDlg.h"
#include "gui/output/OutputPropDlg.h"
#include "tests/gui/ModalScript.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The result is a raw pointer that the tests hand straight to COutputMap::Add and never delete
// themselves.
CFileOutput* NewFile(const QString& strName, const QString& strFileName)
{
  auto* pFile = new CFileOutput;
  pFile->m_strName = strName;
  pFile->m_strFileName = strFileName;
  return pFile;
}

// Fills in the name and selects the type without closing the dialog, so a Press has to follow. The
// type must match a list entry exactly, such as "serial"; without a match the found list is empty
// and first() must not be called on it.
void Choose(COutputPropDlg* pDialog, const QString& strName, const QString& strType)
{
  pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(strName);
  auto* pTypes = pDialog->findChild<QListWidget*>(QStringLiteral("listType"));
  pTypes->setCurrentItem(pTypes->findItems(strType, Qt::MatchExactly).first());
}

// click() does nothing on a disabled button, so pressing OK while the dialog still refuses its
// input would leave the dialog open.
void Press(QDialog* pDialog, const char* pszButton)
{
  pDialog->findChild<QPushButton*>(QLatin1String(pszButton))->click();
}

// Searches the first column, which holds the name, and respects letter case, so "Log" and "log"
// give different rows. The result is null when there is no such row, and callers use it unchecked
// where the row has to exist.
QTreeWidgetItem* Row(COutputConfigDlg& page, const QString& strName)
{
  const QList<QTreeWidgetItem*> items = page.GetList()->findItems(strName, Qt::MatchExactly);
  return items.isEmpty() ? nullptr : items.first();
}

} // namespace

// Each slot builds its own map and page, so the tests can run alone or in any order.
class TestOutputConfigDlg : public QObject
{
  Q_OBJECT

private slots:
  // Checks the page's columns for one file output, then the type list of a dialog that is opened
  // by Add and dismissed.
  void columnsAndTypeOrder()
  {
    COutputMap outputs;
    outputs.Add(NewFile(QStringLiteral("Log"), QStringLiteral("/var/log/weights.log")));
    COutputConfigDlg page(&outputs);
    // The width is fixed before show() so that the layout cannot change it. The expected columns
    // take 80 + 80 + 240 = 400 of the 420 pixels.
    page.GetList()->setFixedWidth(420);
    page.show();
    QCOMPARE(page.GetList()->columnWidth(0), 80);
    QCOMPARE(page.GetList()->columnWidth(1), 80);
    QCOMPARE(page.GetList()->columnWidth(2), 240);
    QTreeWidgetItem* pRow = Row(page, QStringLiteral("Log"));
    QCOMPARE(pRow->text(1), QStringLiteral("file"));
    QCOMPARE(pRow->text(2), QStringLiteral("/var/log/weights.log"));

    CModalScript script;
    script.Then<COutputPropDlg>([](COutputPropDlg* pDialog) {
      auto* pTypes = pDialog->findChild<QListWidget*>(QStringLiteral("listType"));
      QStringList types;
      for (int i = 0; i < pTypes->count(); ++i)
        types << pTypes->item(i)->text();
      // The types must come in alphabetical order, and a new type has to be added to this list as
      // well.
      QCOMPARE(types, (QStringList{"display", "file", "printer", "serial"}));
      // Nothing has been entered in this new dialog yet, and OK has to be disabled at that point.
      QVERIFY(!pDialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))->isEnabled());
      pDialog->reject();
    });
    page.findChild<QPushButton*>(QStringLiteral("buttonAdd"))->click();
    QVERIFY(script.IsDone());
    // The dialog was rejected, so the map still holds just the output it started with.
    QCOMPARE(outputs.GetCount(), 1);
  }

  // Walks one Add click through two rounds: a taken name is refused with a message, the dialog
  // returns with its input, and a corrected name is accepted.
  void addRefusesATakenNameAndComesBack()
  {
    COutputMap outputs;
    CFileOutput* pLog = NewFile(QStringLiteral("Log"), QStringLiteral("a.log"));
    outputs.Add(pLog);
    // Cleared after the preparing Add, so that IsModified() at the end reflects the dialog's work
    // and not this set-up.
    outputs.SetModified(false);
    COutputConfigDlg page(&outputs);
    page.show();
    // The spy has to exist before the click to catch the signal. One emission is expected even
    // though the dialog is shown twice.
    QSignalSpy closeSpy(&page, &CPropertyPage::CancelToCloseWanted);
    CModalScript script;
    script
        .Then<COutputPropDlg>([](COutputPropDlg* pDialog) {
          Choose(pDialog, QStringLiteral("Log"), QStringLiteral("serial"));
          Press(pDialog, "buttonOk");
        })
        .Answer(QMessageBox::Ok)
        .Then<COutputPropDlg>([](COutputPropDlg* pDialog) {
          // Back as the user left it; a name differing in letter case is another output.
          QCOMPARE(pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->text(), QStringLiteral("Log"));
          QCOMPARE(pDialog->findChild<QListWidget*>(QStringLiteral("listType"))->currentItem()->text(),
                   QStringLiteral("serial"));
          // Only the name is changed here. That the new output turns out to be serial shows that
          // the type chosen in the first round was kept.
          pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(QStringLiteral("log"));
          Press(pDialog, "buttonOk");
        });
    page.findChild<QPushButton*>(QStringLiteral("buttonAdd"))->click();
    QVERIFY(script.IsDone());
    // Comparing the whole list also proves that the second name, "log", raised no message.
    QCOMPARE(script.m_messages, QStringList{"Error: an output with the given name already exists."});
    QCOMPARE(outputs.Find(QStringLiteral("Log")), pLog);
    QCOMPARE(outputs.Find(QStringLiteral("log"))->GetType(), OUTPUT_TYPE_SERIAL);
    QVERIFY(outputs.IsModified());
    QCOMPARE(closeSpy.size(), 1);
    QCOMPARE(page.GetList()->topLevelItemCount(), 2);
    QCOMPARE(page.GetList()->selectedItems().first()->text(0), QStringLiteral("log"));
  }

  // Opens the properties of one output twice, first cancelling a change of type and then
  // confirming it together with a new name.
  void kindChangeTakesEffectOnlyWhenConfirmed()
  {
    COutputMap outputs;
    CFileOutput* pLog = NewFile(QStringLiteral("Log"), QStringLiteral("weights.log"));
    outputs.Add(pLog);
    COutputConfigDlg page(&outputs);
    page.show();
    Row(page, QStringLiteral("Log"))->setSelected(true);
    CModalScript script;
    script.Then<COutputPropDlg>([](COutputPropDlg* pDialog) {
      Choose(pDialog, QStringLiteral("Log"), QStringLiteral("serial"));
      pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setFocus();
      Press(pDialog, "buttonCancel");
    });
    page.findChild<QPushButton*>(QStringLiteral("buttonProperties"))->click();
    QVERIFY(script.IsDone());
    // The same pointer must come back: an equal copy put in its place would mean that Cancel had
    // already replaced the output.
    QCOMPARE(outputs.Find(QStringLiteral("Log")), pLog);
    QCOMPARE(pLog->m_strFileName, QStringLiteral("weights.log"));

    script.Then<COutputPropDlg>([](COutputPropDlg* pDialog) {
      Choose(pDialog, QStringLiteral("Port"), QStringLiteral("serial"));
      Press(pDialog, "buttonOk");
    });
    // The row is not selected again, so this click relies on the selection having survived the
    // cancelled round.
    page.findChild<QPushButton*>(QStringLiteral("buttonProperties"))->click();
    QVERIFY(script.IsDone());
    // The serial output takes the place of the file output instead of joining it, so the count
    // stays at 1. pLog is not used from here on.
    QCOMPARE(outputs.GetCount(), 1);
    const auto* pSerial = dynamic_cast<const CSerialOutput*>(outputs.Find(QStringLiteral("Port")));
    QVERIFY(pSerial);
    // The dialog was given only a name and a type, so the port and speed are the defaults of a new
    // serial output.
    QCOMPARE(pSerial->m_strPort, QStringLiteral("COM1"));
    QCOMPARE(pSerial->m_nBaudRate, 9600u);
    QCOMPARE(Row(page, QStringLiteral("Port"))->text(1), QStringLiteral("serial"));
  }

  // Renaming First to Second must fail with a message and leave both outputs as they were once the
  // returning dialog is cancelled.
  void propertiesRefusesAnotherOutputsName()
  {
    COutputMap outputs;
    CFileOutput* pFirst = NewFile(QStringLiteral("First"), QStringLiteral("1.log"));
    CFileOutput* pSecond = NewFile(QStringLiteral("Second"), QStringLiteral("2.log"));
    outputs.Add(pFirst);
    outputs.Add(pSecond);
    COutputConfigDlg page(&outputs);
    page.show();
    Row(page, QStringLiteral("First"))->setSelected(true);
    CModalScript script;
    script
        .Then<COutputPropDlg>([](COutputPropDlg* pDialog) {
          pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(QStringLiteral("Second"));
          Press(pDialog, "buttonOk");
        })
        .Answer(QMessageBox::Ok)
        .Then<COutputPropDlg>([](COutputPropDlg* pDialog) { Press(pDialog, "buttonCancel"); });
    page.findChild<QPushButton*>(QStringLiteral("buttonProperties"))->click();
    QVERIFY(script.IsDone());
    QCOMPARE(outputs.Find(QStringLiteral("First")), pFirst);
    // The output's own name is checked besides its place in the map, since a refused rename must
    // change neither.
    QCOMPARE(pFirst->m_strName, QStringLiteral("First"));
    QCOMPARE(outputs.Find(QStringLiteral("Second")), pSecond);
  }

  void removeTakesTheRowAndItsOutput()
  {
    COutputMap outputs;
    outputs.Add(NewFile(QStringLiteral("Log"), QStringLiteral("a.log")));
    COutputConfigDlg page(&outputs);
    page.show();
    Row(page, QStringLiteral("Log"))->setSelected(true);
    QVERIFY(page.findChild<QPushButton*>(QStringLiteral("buttonRemove"))->isEnabled());
    page.findChild<QPushButton*>(QStringLiteral("buttonRemove"))->click();
    QCOMPARE(outputs.GetCount(), 0);
    QCOMPARE(page.GetList()->topLevelItemCount(), 0);
    // With no row left there is nothing to act on, so both buttons that need a selection must be
    // disabled again.
    QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("buttonRemove"))->isEnabled());
    QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("buttonProperties"))->isEnabled());
  }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOutputConfigDlg)
#include "tst_outputconfigdlg.moc"
