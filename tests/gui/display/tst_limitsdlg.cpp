/*
 * Drives the limits dialog through its widgets and follows the typed values into the dialog's
 * fields and, in the last test, down to the command on the simulated line. A dialog opened by a
 * mouse click holds up that click until it closes, so the tests arm OnModal() first and click
 * afterwards. Where the dialog is created directly, show() leaves the test in control and it can
 * type step by step. Results are read from Fields(), in the limit tests after StoreToValues() has
 * turned them into weight values.
 */
#include "gui/display/LimitsDlg.h"
#include "gui/display/PanelButton.h"
#include "tests/gui/display/PanelFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

namespace {

// Ceiling for the polling checks, which go on as soon as their condition holds, so a large value
// costs time only when a check fails.
constexpr int WAIT_MS = 15000;

QLineEdit* Field(QWidget* pDlg, const char* pszName)
{
  // The search takes in nested children and gives null for an unknown name; callers use the result
  // unchecked.
  return pDlg->findChild<QLineEdit*>(QString::fromLatin1(pszName));
}

// Replaces a field's text the way a user does, key by key.
void Type(QLineEdit* pEdit, const QString& strText)
{
  pEdit->setFocus();
  pEdit->selectAll();
  // Clearing first means that the dialog also sees an empty field before the first new character
  // arrives.
  QTest::keyClick(pEdit, Qt::Key_Backspace);
  QTest::keyClicks(pEdit, strText);
}

// Runs fn on the next modal dialog of type T once it is up, then closes it unless fn did, so that
// a failed check inside fn cannot leave the test waiting.
template <typename T> void OnModal(std::function<void(T*)> fn)
{
  // The timer has no parent and fires inside the dialog's own event loop; it keeps polling until a
  // modal T is found and then deletes itself.
  auto* pTimer = new QTimer;
  pTimer->setInterval(10);
  QObject::connect(pTimer, &QTimer::timeout, [pTimer, fn] {
    if (auto* pDialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before fn runs, because fn may process events itself and a further timeout would
      // run it a second time on the same dialog.
      pTimer->stop();
      pTimer->deleteLater();
      fn(pDialog);
      // pDialog is used again here, so fn may close the dialog but must not destroy it.
      if (pDialog->isVisible())
        pDialog->reject();
    }
  });
  pTimer->start();
}

// Picks the set-limits requests sent to one address, in the order the bus lists them, so that
// other traffic does not disturb an exact comparison.
QList<QByteArray> SetLimitsCommands(const CSimBus& bus, int nAddress)
{
  QList<QByteArray> commands;
  for (const CSimRequest& request : bus.Requests()) {
    if (request.m_nAddress == nAddress && request.m_command.startsWith("!I"))
      commands << request.m_command;
  }
  return commands;
}

} // namespace

// The limits dialog on its controls, and opened from a panel's strips.
class tst_LimitsDlg : public QObject
{
  Q_OBJECT

private slots:
  void opensOnTheStripsField_data();
  void opensOnTheStripsField();
  void typingLinksTheFields();
  void okWithoutANumberStaysOpen();
  void noUnitChosen();
  void panelSendsConfirmedLimits();
};

// Each row pairs the strip that is clicked with the field that must then hold the focus.
void tst_LimitsDlg::opensOnTheStripsField_data()
{
  QTest::addColumn<QString>("strStrip");
  QTest::addColumn<QString>("strField");
  QTest::newRow("upper") << "stripUpper"
                         << "editOver";
  QTest::newRow("lower") << "stripLower"
                         << "editUnder";
  QTest::newRow("tare") << "stripTare"
                        << "editTare";
  QTest::newRow("accept") << "stripAccept"
                          << "editAccept";
}

void tst_LimitsDlg::opensOnTheStripsField()
{
  QFETCH(QString, strStrip);
  QFETCH(QString, strField);
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  CScale* pScale = f.doc.GetScale(7);
  // Limits of 4 and 6 must show as accept (4 + 6) / 2 = 5 and tolerance (6 - 4) / 2 = 1, without
  // trailing zeros in spite of the two decimals.
  pScale->m_under = Weight(4, 0, WEIGHT_UNIT_LB, 2);
  pScale->m_over = Weight(6, 0, WEIGHT_UNIT_LB, 2);
  pScale->m_tare = Weight(1.5, 0, WEIGHT_UNIT_LB, 2);
  pScale->m_bNet = 0;
  // A failed check inside the lambda leaves only the lambda, and no check runs at all if no dialog
  // opens; this flag catches the second case.
  bool bSeen = false;
  OnModal<CLimitsDlg>([&](CLimitsDlg* pDlg) {
    bSeen = true;
    QLineEdit* pFocus = Field(pDlg, qPrintable(strField));
    // The dialog's own focus widget is compared, which does not depend on the window being active.
    QCOMPARE(pDlg->focusWidget(), pFocus);
    QCOMPARE(pFocus->selectedText(), pFocus->text());
    // The net box is ticked and the tare open whatever the record's net flag.
    QVERIFY(pDlg->findChild<QCheckBox*>(QStringLiteral("checkNet"))->isChecked());
    QVERIFY(Field(pDlg, "editTare")->isEnabled());
    QCOMPARE(Field(pDlg, "editOver")->text(), QStringLiteral("6"));
    QCOMPARE(Field(pDlg, "editUnder")->text(), QStringLiteral("4"));
    QCOMPARE(Field(pDlg, "editAccept")->text(), QStringLiteral("5"));
    QCOMPARE(Field(pDlg, "editTolerance")->text(), QStringLiteral("1"));
    QCOMPARE(Field(pDlg, "editTare")->text(), QStringLiteral("1.5"));
    QCOMPARE(pDlg->findChild<QComboBox*>(QStringLiteral("comboUnit"))->currentText(), QStringLiteral("lb"));
    QCOMPARE(pDlg->windowTitle(), QStringLiteral("Set over / under / tare weight"));
  });
  QTest::mouseClick(pForm->findChild<CPanelButton*>(strStrip), Qt::LeftButton);
  QVERIFY(bSeen);
}

// Accept and tolerance follow from the two limits and the other way round; each step below
// continues from the values the previous one left.
void tst_LimitsDlg::typingLinksTheFields()
{
  CLimitsDlg dlg;
  CScale scale;
  scale.m_under = Weight(4, 0, WEIGHT_UNIT_KG, 2);
  scale.m_over = Weight(6, 0, WEIGHT_UNIT_KG, 2);
  scale.m_tare = Weight(0, 0, WEIGHT_UNIT_KG, 2);
  dlg.Fields().LoadFromScale(scale);
  dlg.Fields().m_nOpenMode = LIMITS_OPEN_ACCEPT;
  dlg.show();
  QLineEdit* pOver = Field(&dlg, "editOver");
  QLineEdit* pUnder = Field(&dlg, "editUnder");
  QLineEdit* pAccept = Field(&dlg, "editAccept");
  QLineEdit* pTolerance = Field(&dlg, "editTolerance");

  Type(pAccept, QStringLiteral("5"));
  // Accept 5 with tolerance 0.50 gives 5 + 0.5 = 5.5 and 5 - 0.5 = 4.5.
  Type(pTolerance, QStringLiteral("0.50"));
  // The field being typed into keeps the user's text; the others are rewritten.
  QCOMPARE(pTolerance->text(), QStringLiteral("0.50"));
  QCOMPARE(pOver->text(), QStringLiteral("5.5"));
  QCOMPARE(pUnder->text(), QStringLiteral("4.5"));
  // Under stays at 4.5, so accept becomes (8 + 4.5) / 2 = 6.25 and tolerance (8 - 4.5) / 2 = 1.75.
  Type(pOver, QStringLiteral("8"));
  QCOMPARE(pAccept->text(), QStringLiteral("6.25"));
  QCOMPARE(pTolerance->text(), QStringLiteral("1.75"));

  // Half a number links nothing and says why, without a message at every key.
  auto* pNote = dlg.findChild<QLabel*>(QStringLiteral("labelNotANumber"));
  QVERIFY(pNote->isHidden());
  Type(pUnder, QStringLiteral("-"));
  QVERIFY(!pNote->isHidden());
  QCOMPARE(pAccept->text(), QStringLiteral("6.25"));
  // The field now reads -2, a valid negative limit: accept is (8 - 2) / 2 = 3 and tolerance (8 +
  // 2) / 2 = 5.
  QTest::keyClick(pUnder, Qt::Key_2);
  QVERIFY(pNote->isHidden());
  QCOMPARE(pAccept->text(), QStringLiteral("3"));
  QCOMPARE(pTolerance->text(), QStringLiteral("5"));

  auto* pNet = dlg.findChild<QCheckBox*>(QStringLiteral("checkNet"));
  QVERIFY(pNet->isChecked());
  // A check box reacts only over its indicator and text, and the default click position, the
  // middle of the widget, may lie beyond both.
  QTest::mouseClick(pNet, Qt::LeftButton, {}, QPoint(6, pNet->height() / 2));
  QVERIFY(!Field(&dlg, "editTare")->isEnabled());

  KeepScreenshot(dlg.grab().toImage(), QStringLiteral("limits-dialog.png"));
  dlg.accept();
  QCOMPARE(dlg.result(), int(QDialog::Accepted));
  CLimitsFields& fields = dlg.Fields();
  QCOMPARE(fields.m_nUnit, int(WEIGHT_UNIT_KG));
  QVERIFY(!fields.m_bNet);
  fields.StoreToValues();
  QCOMPARE(fields.m_upper.m_dValue, 8.0);
  QCOMPARE(fields.m_lower.m_dValue, -2.0);
  QCOMPARE(fields.m_tare.m_dValue, 0.0);
}

// OK checks the fields before closing: a bad one brings a message and gets the focus, even though
// the dialog was opened for another field.
void tst_LimitsDlg::okWithoutANumberStaysOpen()
{
  CLimitsDlg dlg;
  dlg.Fields().m_nOpenMode = LIMITS_OPEN_OVER;
  dlg.show();
  Field(&dlg, "editTolerance")->setText(QStringLiteral("abc"));
  QString strMessage;
  bool bOnTop = false;
  OnModal<QMessageBox>([&](QMessageBox* pBox) {
    strMessage = pBox->text();
    bOnTop = pBox->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    pBox->accept();
  });
  // The click returns only after the message box has been answered by the step armed above.
  QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("buttonOk")), Qt::LeftButton);
  QCOMPARE(strMessage, QStringLiteral("Please enter a number."));
  QVERIFY(bOnTop);
  QVERIFY(dlg.isVisible());
  QCOMPARE(dlg.focusWidget(), Field(&dlg, "editTolerance"));

  Field(&dlg, "editTolerance")->setText(QStringLiteral("2"));
  QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("buttonOk")), Qt::LeftButton);
  QVERIFY(!dlg.isVisible());
  QCOMPARE(dlg.result(), int(QDialog::Accepted));
  QCOMPARE(dlg.Fields().m_dTolerance, 2.0);
}

void tst_LimitsDlg::noUnitChosen()
{
  // Limits never read: no unit in the list, and confirming hands over unit 255.
  CLimitsDlg dlg;
  dlg.Fields().LoadFromScale(CScale());
  dlg.show();
  QCOMPARE(dlg.findChild<QComboBox*>(QStringLiteral("comboUnit"))->currentIndex(), -1);
  // Called directly, without going through the OK button.
  dlg.accept();
  dlg.Fields().StoreToValues();
  QCOMPARE(int(dlg.Fields().m_upper.m_nUnit), int(WEIGHT_UNIT_NONE));
}

void tst_LimitsDlg::panelSendsConfirmedLimits()
{
  // Declared before the fixture and therefore destroyed after it, so the document closes while the
  // simulator still exists.
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(7));
  QVERIFY(bus.SetLimits(7, 10.0, 20.0));
  CPanelFixture f;
  QVERIFY(f.ConnectTo(bus));
  CScaleDisplayForm* pForm = f.AddPanel(7);
  CScale* pScale = f.doc.GetScale(7);
  pScale->m_under = Weight(10, 0, WEIGHT_UNIT_KG, 2);
  pScale->m_over = Weight(20, 0, WEIGHT_UNIT_KG, 2);
  pScale->m_tare = Weight(0, 0, WEIGHT_UNIT_KG, 2);
  pScale->m_nLimitDecimals = 2;
  auto* pUpper = pForm->findChild<CPanelButton*>(QStringLiteral("stripUpper"));

  // Cancel sends nothing; OK sends the limits through the document.
  OnModal<CLimitsDlg>([](CLimitsDlg*) {});
  QTest::mouseClick(pUpper, Qt::LeftButton);
  OnModal<CLimitsDlg>([](CLimitsDlg* pDlg) {
    Type(Field(pDlg, "editOver"), QStringLiteral("25"));
    Type(Field(pDlg, "editUnder"), QStringLiteral("12.5"));
    // The box starts ticked, so this one click clears it.
    pDlg->findChild<QCheckBox*>(QStringLiteral("checkNet"))->click();
    pDlg->accept();
  });
  // The comparison below expects exactly one command, which also proves that the cancelled dialog
  // sent none.
  QTest::mouseClick(pUpper, Qt::LeftButton);
  // Lower, upper, tare (0: the net box was cleared) and the unit.
  QTRY_COMPARE_WITH_TIMEOUT(SetLimitsCommands(bus, 7), QList<QByteArray>{"!I000,0012.50,0025.00,0000.00,K"},
                            WAIT_MS);
  // The indicator took them; the record itself waits for the next limits reply.
  QTRY_VERIFY_WITH_TIMEOUT(bus.LimitsString(7).contains("25.00"), WAIT_MS);
  QVERIFY(bus.LimitsString(7).contains("12.50"));
  QCOMPARE(pScale->m_over.m_dValue, 20.0);
}

QTEST_MAIN(tst_LimitsDlg)
#include "tst_limitsdlg.moc"
