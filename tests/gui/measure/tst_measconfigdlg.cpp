/*
 * Tests the page that lists a document's measurements and the dialog that adds or changes one. The
 * page works directly on the document's measurement map and leader registry, so the tests press
 * its buttons and then look into the map as well as the list. Add and Properties open CMeasPropDlg
 * as a modal window; its steps are queued in a CModalScript before the button is clicked.
 */
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/measure/MeasurementMap.h"
#include "gui/measure/MeasConfigDlg.h"
#include "gui/measure/MeasPropDlg.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/DocFakes.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Fills in name and leader but presses nothing. The leader must be in the list under exactly this
// text, since first() needs a match.
void Choose(CMeasPropDlg* pDialog, const QString& strName, const QString& strLeader)
{
  pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(strName);
  auto* pLeaders = pDialog->findChild<QListWidget*>(QStringLiteral("listType"));
  pLeaders->setCurrentItem(pLeaders->findItems(strLeader, Qt::MatchExactly).first());
}

void Press(QDialog* pDialog, const char* pszButton)
{
  pDialog->findChild<QPushButton*>(QLatin1String(pszButton))->click();
}

// Document and page wired together, with the page already shown. The page holds pointers into the
// document.
struct CMeasFixture
{
  CMeasFixture() : doc(TestLeaderPatterns()), page(&doc.GetMeasurements(), &doc.GetLeaders()) { page.show(); }
  void Click(const char* pszButton) { page.findChild<QPushButton*>(QLatin1String(pszButton))->click(); }
  QStringList Names() const
  {
    // Reads column 0 in list order; column 1 holds the leader's name.
    QStringList names;
    for (int i = 0; i < page.GetList()->topLevelItemCount(); ++i)
      names << page.GetList()->topLevelItem(i)->text(0);
    return names;
  }
  void Select(const QString& strName)
  {
    page.GetList()->findItems(strName, Qt::MatchExactly).first()->setSelected(true);
  }

  // Must stay declared before page: members are built in this order and destroyed in reverse, so
  // the document outlives the page that points into it.
  CWevoDoc doc;
  CMeasConfigDlg page;
};

} // namespace

class TestMeasConfigDlg : public QObject
{
  Q_OBJECT

private slots:
  // Four script steps serve two clicks on Add. The first click ends with "Weigh" added; the second
  // tries the same name, gets the message, and the dialog comes back for another name.
  void addSetsUpAndRefusesATakenName()
  {
    CMeasFixture f;
    CModalScript script;
    script
        .Then<CMeasPropDlg>([](CMeasPropDlg* pDialog) {
          auto* pLeaders = pDialog->findChild<QListWidget*>(QStringLiteral("listType"));
          QCOMPARE(pLeaders->count(), 2);
          QCOMPARE(pLeaders->item(0)->text(), QStringLiteral("Creates nothing"));
          QCOMPARE(pLeaders->item(1)->text(), QStringLiteral("Test & leader"));
          // A leader that makes no object: Setup and OK do nothing and the dialog stays.
          Choose(pDialog, QStringLiteral("Weigh"), QStringLiteral("Creates nothing"));
          // No object can be made from this leader, so there is nothing to add and the dialog must
          // not close.
          Press(pDialog, "buttonOk");
          QVERIFY(pDialog->isVisible());
          Choose(pDialog, QStringLiteral("Weigh"), QStringLiteral("Test & leader"));
          Press(pDialog, "buttonSetup");
          Press(pDialog, "buttonOk");
        })
        .Then<CMeasPropDlg>([](CMeasPropDlg* pDialog) {
          Choose(pDialog, QStringLiteral("Weigh"), QStringLiteral("Test & leader"));
          Press(pDialog, "buttonOk");
        })
        .Answer(QMessageBox::Ok)
        .Then<CMeasPropDlg>([](CMeasPropDlg* pDialog) {
          // Only the name is changed, the leader chosen before still stands. "weigh" is accepted
          // next to "Weigh", so names are told apart by case.
          pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(QStringLiteral("weigh"));
          Press(pDialog, "buttonOk");
        });
    f.Click("buttonAdd");
    f.Click("buttonAdd");
    // Both clicks return only after their dialogs have closed, so the steps are finished here.
    QVERIFY(script.IsDone());
    QCOMPARE(script.m_messages, QStringList{"Error: a measurement with the given name already exists."});
    // Setup reached the leader's own dialog, which marks the document.
    QVERIFY(f.doc.IsModified());
    QCOMPARE(f.doc.GetMeasurements().GetCount(), 2);
    QCOMPARE(f.doc.GetMeasurements().Find(QStringLiteral("Weigh"))->GetLeaderId(), TEST_LEADER_ID);
    QVERIFY(f.doc.GetMeasurements().IsModified());
    // The "&" must appear as it is and not be taken for a shortcut mark.
    QCOMPARE(f.page.GetList()->topLevelItem(0)->text(1), QStringLiteral("Test & leader"));
  }

  void leaderChangeThenCancelKeepsTheMeasurement()
  {
    CMeasFixture f;
    // The pointer is kept to check later that the map still holds this very object and not a copy
    // or a replacement.
    CMeasurement* pWeigh = f.doc.GetLeaders().CreateInstance(TEST_LEADER_ID);
    pWeigh->m_strName = QStringLiteral("Weigh");
    f.doc.GetMeasurements().Add(pWeigh);
    // The fixture's page was built while the map was empty, so a second page is made that lists
    // the measurement.
    CMeasConfigDlg page(&f.doc.GetMeasurements(), &f.doc.GetLeaders());
    page.show();
    page.GetList()->topLevelItem(0)->setSelected(true);
    CModalScript script;
    script.Then<CMeasPropDlg>([](CMeasPropDlg* pDialog) {
      // Both name and leader are changed before Cancel, so a change written through too early
      // would show in the checks after it.
      Choose(pDialog, QStringLiteral("Renamed"), QStringLiteral("Creates nothing"));
      pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setFocus();
      Press(pDialog, "buttonCancel");
    });
    page.findChild<QPushButton*>(QStringLiteral("buttonProperties"))->click();
    QVERIFY(script.IsDone());
    QCOMPARE(f.doc.GetMeasurements().Find(QStringLiteral("Weigh")), pWeigh);
    QCOMPARE(pWeigh->m_strName, QStringLiteral("Weigh"));

    // Renaming keeps the object; removing the last one leaves Remove and Properties off.
    script.Then<CMeasPropDlg>([](CMeasPropDlg* pDialog) {
      pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(QStringLiteral("Renamed"));
      Press(pDialog, "buttonOk");
    });
    page.findChild<QPushButton*>(QStringLiteral("buttonProperties"))->click();
    QVERIFY(script.IsDone());
    // The old name is gone and the new one leads to the same object, so a rename keeps whatever
    // the leader has set up in it.
    QCOMPARE(f.doc.GetMeasurements().Find(QStringLiteral("Renamed")), pWeigh);
    QVERIFY(!f.doc.GetMeasurements().Find(QStringLiteral("Weigh")));
    // The selection must follow the renamed row, because Remove acts on the selected one.
    QCOMPARE(page.GetList()->selectedItems().first()->text(0), QStringLiteral("Renamed"));
    // Takes the measurement out of the map; pWeigh is not used from here on.
    page.findChild<QPushButton*>(QStringLiteral("buttonRemove"))->click();
    QCOMPARE(f.doc.GetMeasurements().GetCount(), 0);
    QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("buttonProperties"))->isEnabled());
  }
};

QTEST_MAIN(TestMeasConfigDlg)
#include "tst_measconfigdlg.moc"
