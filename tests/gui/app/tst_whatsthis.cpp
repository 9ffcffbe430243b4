#include "tests/gui/WindowCatalog.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

namespace {

// What a user fills in, chooses or clicks, and what shows a state: inputs, lists and views, combo
// boxes, check boxes, radio buttons, push and tool buttons (the panel's keys, lamps, strips and
// display among them), progress bars.
bool IsField(const QWidget* pWidget)
{
  return qobject_cast<const QLineEdit*>(pWidget) || qobject_cast<const QAbstractSpinBox*>(pWidget) ||
         qobject_cast<const QComboBox*>(pWidget) || qobject_cast<const QAbstractButton*>(pWidget) ||
         qobject_cast<const QAbstractScrollArea*>(pWidget) || qobject_cast<const QProgressBar*>(pWidget);
}

// The texts of the buttons that confirm, dismiss, apply or ask for help, which need no help of
// their own, as the toolkit writes them.
QStringList PlainButtonTexts()
{
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close |
                       QDialogButtonBox::Apply | QDialogButtonBox::Help);
  QStringList texts;
  for (QAbstractButton* pButton : box.buttons())
    texts << pButton->text().remove(QLatin1Char('&'));
  return texts;
}

// A part of another control (a combo box's list, a view's header or scroll bars, a spin box's
// edit, a tab bar's arrows) or of the toolkit's own frame (a dock's float button, the toolbar's
// extension button).
bool IsPartOfAnother(const QWidget* pWidget, const QWidget* pWindow)
{
  if (pWidget->objectName().startsWith(QLatin1String("qt_")))
    return true;
  for (const QWidget* pParent = pWidget->parentWidget(); pParent && pParent != pWindow;
       pParent = pParent->parentWidget()) {
    if (IsField(pParent) || qobject_cast<const QTabBar*>(pParent) || qobject_cast<const QScrollBar*>(pParent))
      return true;
  }
  return false;
}

// How a person finds the control in the window: its object name, else its label's text, else its
// own text.
QString ControlName(const QWidget* pWidget, const QWidget* pWindow)
{
  if (!pWidget->objectName().isEmpty())
    return pWidget->objectName();
  for (const QFormLayout* pForm : pWindow->findChildren<QFormLayout*>()) {
    if (const auto* pLabel = qobject_cast<const QLabel*>(pForm->labelForField(const_cast<QWidget*>(pWidget))))
      return pLabel->text();
  }
  for (const QLabel* pLabel : pWindow->findChildren<QLabel*>()) {
    if (pLabel->buddy() == pWidget)
      return pLabel->text();
  }
  if (const auto* pButton = qobject_cast<const QAbstractButton*>(pWidget))
    return pButton->text();
  return QString::fromLatin1(pWidget->metaObject()->className());
}

// The controls of pWindow that context help says nothing of.
QStringList SilentControls(const QWidget* pWindow)
{
  static const QStringList plainTexts = PlainButtonTexts();
  QStringList silent;
  for (const QWidget* pWidget : pWindow->findChildren<QWidget*>()) {
    if (!IsField(pWidget) || IsPartOfAnother(pWidget, pWindow) || !pWidget->whatsThis().isEmpty())
      continue;
    const auto* pButton = qobject_cast<const QAbstractButton*>(pWidget);
    if (pButton && plainTexts.contains(QString(pButton->text()).remove(QLatin1Char('&'))))
      continue;
    silent << ControlName(pWidget, pWindow);
  }
  return silent;
}

// How many controls pWindow has that need a text.
int FieldCount(const QWidget* pWindow)
{
  int nCount = 0;
  for (const QWidget* pWidget : pWindow->findChildren<QWidget*>())
    nCount += IsField(pWidget) && !IsPartOfAnother(pWidget, pWindow) ? 1 : 0;
  return nCount;
}

} // namespace

// Context help (Shift+F1, then a click) has something to say of every control of every window.
class TestWhatsThis : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(m_fixture.Start()); }
  void cleanupTestCase() { m_fixture.m_pDoc.reset(); }

  void everyControlHasAText_data() { AddCatalogRows(false); }
  void everyControlHasAText()
  {
    QFETCH(int, nEntry);
    QStringList silent;
    int nFields = 0;
    const bool bShown = WindowCatalog().at(nEntry).m_fnOpen(m_fixture, [&](QWidget* pWindow) {
      silent = SilentControls(pWindow);
      nFields = FieldCount(pWindow);
    });
    QVERIFY(bShown);
    QVERIFY(nFields > 0);
    QVERIFY2(silent.isEmpty(),
             qPrintable(QStringLiteral("without a What's This text: ") + silent.join(", ")));
  }

  // The walk finds what it is meant to find: a field without a text is named by its label, and
  // the parts of a control and the plain buttons are passed over.
  void aFieldWithoutATextIsNamed()
  {
    QDialog dialog;
    auto* pForm = new QFormLayout(&dialog);
    auto* pCombo = new QComboBox;
    pCombo->setEditable(true);
    pCombo->addItem(QStringLiteral("x"));
    pCombo->setWhatsThis(QStringLiteral("A combo box."));
    pForm->addRow(QStringLiteral("Combo:"), pCombo);
    pForm->addRow(QStringLiteral("&Field:"), new QLineEdit);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    pButtons->addButton(QStringLiteral("&Detect"), QDialogButtonBox::ActionRole);
    pForm->addRow(pButtons);
    QCOMPARE(SilentControls(&dialog), (QStringList{QStringLiteral("&Field:"), QStringLiteral("&Detect")}));
  }

private:
  CCatalogFixture m_fixture;
};

QTEST_MAIN(TestWhatsThis)
#include "tst_whatsthis.moc"
