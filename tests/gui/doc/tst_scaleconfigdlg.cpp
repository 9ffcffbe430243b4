/*
 * Tests the Scales page by itself, without the Settings sheet or a port. CPageFixture holds a
 * document with fake views and makes the page on first use, so the scale table must be filled
 * before the page is touched. The tests press Add, Properties or Remove, and a CModalScript plays
 * the user in the CScalePropDlg that opens for the first two. Edits reach the document's table at
 * once, while the display of a removed scale goes only with OnApply(), so table, list and views
 * are checked separately.
 */
#include "core/doc/ScaleTable.h"
#include "gui/doc/ScaleConfigDlg.h"
#include "gui/doc/ScalePropDlg.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/DocFakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {

struct CPageFixture
{
  CPageFixture() : doc(QStringList{}) { doc.SetScaleViewFactory(&factory); }
  // Writes directly into the table, past the page, so the table's modified state stays 0 and a
  // later 1 can only come from the page.
  void Configure(int nAddress, const QString& strName = QString())
  {
    doc.GetScale(nAddress)->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
    doc.GetScale(nAddress)->m_strName = strName;
  }
  // The page, made after the table is set up, as the sheet makes it.
  CScaleConfigDlg& Page()
  {
    // Column(), Select() and Click() also come through here, so whichever runs first creates the
    // page and ends the time for Configure().
    if (!pPage) {
      pPage = std::make_unique<CScaleConfigDlg>(&doc);
      pPage->show();
    }
    return *pPage;
  }
  QStringList Column(int nColumn)
  {
    QStringList texts;
    QTreeWidget* pList = Page().GetList();
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
      texts << pList->topLevelItem(i)->text(nColumn);
    return texts;
  }
  // Takes the address as the list shows it, with two digits: "05", not "5". The row must exist,
  // since the first match is used directly.
  void Select(const QString& strAddress)
  {
    QTreeWidget* pList = Page().GetList();
    pList->findItems(strAddress, Qt::MatchExactly).first()->setSelected(true);
  }
  void Click(const char* pszButton) { Page().findChild<QPushButton*>(QLatin1String(pszButton))->click(); }

  // The order matters on destruction: the page goes first, then the document it points to, then
  // the factory the document points to.
  CFakeViewFactory factory;
  CWevoDoc doc;
  std::unique_ptr<CScaleConfigDlg> pPage;
};

// Gives the addresses in the order of the combo box, so a comparison checks their order as well as
// their presence.
QStringList Offered(CScalePropDlg* pDialog)
{
  auto* pCombo = pDialog->findChild<QComboBox*>(QStringLiteral("comboAddress"));
  QStringList texts;
  for (int i = 0; i < pCombo->count(); ++i)
    texts << pCombo->itemText(i);
  return texts;
}

} // namespace

class TestScaleConfigDlg : public QObject
{
  Q_OBJECT

private slots:
  void listIsSortedByAddress()
  {
    CPageFixture f;
    // Entered from high to low, so the expected order 02, 10, 99 can't come from the order of
    // entry; the names must move with their rows.
    f.Configure(99, QStringLiteral("Last"));
    f.Configure(10, QStringLiteral("Ten"));
    f.Configure(2, QStringLiteral("Two"));
    QCOMPARE(f.Column(0), (QStringList{"02", "10", "99"}));
    QCOMPARE(f.Column(1), (QStringList{"Two", "Ten", "Last"}));
    // Nothing selected: Properties and Remove are off, also after a click on empty space.
    QVERIFY(!f.Page().findChild<QPushButton*>(QStringLiteral("buttonProperties"))->isEnabled());
    QTest::mouseClick(f.Page().GetList()->viewport(), Qt::LeftButton, {}, QPoint(5, 150));
    QVERIFY(!f.Page().findChild<QPushButton*>(QStringLiteral("buttonRemove"))->isEnabled());
  }

  void addOffersTheFreeAddresses_data()
  {
    QTest::addColumn<int>("configuredUpTo");
    QTest::addColumn<QStringList>("offered");
    // Addresses run from 1 to 99: configuring all of them leaves nothing to offer, and stopping at
    // 98 leaves just "99".
    QTest::newRow("full table") << 99 << QStringList{};
    QTest::newRow("one free") << 98 << QStringList{"99"};
  }
  void addOffersTheFreeAddresses()
  {
    QFETCH(int, configuredUpTo);
    QFETCH(QStringList, offered);
    CPageFixture f;
    for (int nAddress = 1; nAddress <= configuredUpTo; ++nAddress)
      f.Configure(nAddress);
    // Page() makes the page here, so the loop that fills the table has to come before the spy.
    QSignalSpy closeSpy(&f.Page(), &CPropertyPage::CancelToCloseWanted);
    CModalScript script;
    script.Then<CScalePropDlg>([&](CScalePropDlg* pDialog) {
      QCOMPARE(Offered(pDialog), offered);
      auto* pOk = pDialog->findChild<QPushButton*>(QStringLiteral("buttonOk"));
      // OK stays off until an address is chosen. With a full table that can't happen, so the
      // dialog is left by reject().
      QVERIFY(!pOk->isEnabled());
      if (offered.isEmpty()) {
        pDialog->reject();
        return;
      }
      pDialog->findChild<QComboBox*>(QStringLiteral("comboAddress"))->setCurrentIndex(0);
      QVERIFY(pOk->isEnabled());
      pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(QStringLiteral("New"));
      pOk->click();
    });
    f.Click("buttonAdd");
    QVERIFY(script.IsDone());
    // A rejected dialog must leave no trace; an accepted one sends the signal once and marks the
    // table as modified.
    QCOMPARE(closeSpy.size(), offered.isEmpty() ? 0 : 1);
    QCOMPARE(f.doc.GetScaleTable().IsModified(), offered.isEmpty() ? 0 : 1);
    if (!offered.isEmpty()) {
      QCOMPARE(f.doc.GetScale(99)->m_strName, QStringLiteral("New"));
      // The script set only the address and the name, so the display flag comes from the dialog's
      // default.
      QCOMPARE(f.doc.GetScale(99)->m_nFlags, SCALE_CONFIGURED | SCALE_SHOW_DISPLAY);
      QCOMPARE(f.Page().GetList()->selectedItems().first()->text(0), QStringLiteral("99"));
    }
  }

  void addProposesTheRateOfTheHighestFreeAddress()
  {
    CPageFixture f;
    f.Configure(5);
    // Address 99 is not configured, yet its stored 2000 ms is what the dialog proposes as "2 s";
    // the 250 ms of the configured scale 5 must not be taken.
    f.doc.GetScale(99)->m_nRefreshMs = 2000;
    f.doc.GetScale(5)->m_nRefreshMs = 250;
    CModalScript script;
    script.Then<CScalePropDlg>([&](CScalePropDlg* pDialog) {
      QCOMPARE(pDialog->findChild<QListWidget*>(QStringLiteral("listRefresh"))->currentItem()->text(),
               QStringLiteral("2 s"));
      QVERIFY(pDialog->findChild<QCheckBox*>(QStringLiteral("checkShowDisplay"))->isChecked());
      pDialog->reject();
    });
    f.Click("buttonAdd");
    QVERIFY(script.IsDone());
    QCOMPARE(f.doc.GetScaleTable().IsModified(), 0);
  }

  void moveToAnotherAddressTakesTheDisplayAlong()
  {
    CPageFixture f;
    f.Configure(5, QStringLiteral("Tank"));
    f.doc.GetScale(5)->m_nRefreshMs = 1000;
    // Gives scale 5 its view now, so that the move has an existing display to carry along.
    f.doc.SyncScaleViews();
    CFakeScaleView* pView = CFakeViewFactory::ViewOf(f.doc, 5);
    f.Select(QStringLiteral("05"));
    CModalScript script;
    script.Then<CScalePropDlg>([&](CScalePropDlg* pDialog) {
      auto* pCombo = pDialog->findChild<QComboBox*>(QStringLiteral("comboAddress"));
      QCOMPARE(pCombo->currentText(), QStringLiteral("05"));
      QCOMPARE(pDialog->findChild<QLineEdit*>(QStringLiteral("editName"))->text(), QStringLiteral("Tank"));
      pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("12")));
      pDialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
    });
    f.Click("buttonProperties");
    QVERIFY(script.IsDone());
    QCOMPARE(f.Column(0), QStringList{"12"});
    QCOMPARE(f.doc.GetScale(12)->m_strName, QStringLiteral("Tank"));
    QCOMPARE(f.doc.GetScale(12)->m_nRefreshMs, 1000u);
    // Only these two bits of the old entry are tested; the check says nothing about its other
    // flags.
    QCOMPARE(f.doc.GetScale(5)->m_nFlags & (SCALE_CONFIGURED | SCALE_SHOW_DISPLAY), 0u);
    // The same object, not a new one: the pointer taken at address 5 is now found at 12, and the
    // view's own address has followed.
    QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 12), pView);
    QCOMPARE(pView->m_nAddress, 12);

    // 05 configured again and the page applied: 05 gets a display of its own, 12 keeps the moved one.
    CModalScript again;
    // Address 05 can be picked again because the move freed it.
    again.Then<CScalePropDlg>([](CScalePropDlg* pDialog) {
      auto* pCombo = pDialog->findChild<QComboBox*>(QStringLiteral("comboAddress"));
      pCombo->setCurrentIndex(pCombo->findText(QStringLiteral("05")));
      pDialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
    });
    f.Click("buttonAdd");
    QVERIFY(again.IsDone());
    f.Page().OnApply();
    // Two views in all: the first from SyncScaleViews(), which moved to 12, and one for the new
    // 05. The move itself created and destroyed none.
    QCOMPARE(f.factory.m_log.m_nCreated, 2);
    QCOMPARE(f.factory.m_log.m_nDestroyed, 0);
    QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 12), pView);
    QCOMPARE(CFakeViewFactory::ViewOf(f.doc, 5)->m_nAddress, 5);
    QCOMPARE(f.Column(0), (QStringList{"05", "12"}));
  }

  void removeAsksNothingAndKeepsTheDisplayUntilApply()
  {
    CPageFixture f;
    f.Configure(7, QStringLiteral("Seven"));
    f.doc.SyncScaleViews();
    QSignalSpy closeSpy(&f.Page(), &CPropertyPage::CancelToCloseWanted);
    f.Select(QStringLiteral("07"));
    f.Click("buttonRemove");
    QVERIFY(f.Column(0).isEmpty());
    QCOMPARE(closeSpy.size(), 1);
    QVERIFY(f.Page().IsModified());
    // Removing takes the scale off the list but leaves its name and its view in the table entry
    // until the page is applied.
    QCOMPARE(f.doc.GetScale(7)->m_strName, QStringLiteral("Seven"));
    QVERIFY(f.doc.GetScale(7)->m_pView);
    // The selection went with the row, so the button has nothing to act on.
    QVERIFY(!f.Page().findChild<QPushButton*>(QStringLiteral("buttonRemove"))->isEnabled());
    f.Page().OnApply();
    QVERIFY(!f.doc.GetScale(7)->m_pView);
  }
};

QTEST_MAIN(TestScaleConfigDlg)
#include "tst_scaleconfigdlg.moc"
