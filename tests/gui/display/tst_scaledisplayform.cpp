/*
 * Checks an indicator's panel from the outside: the pixels it paints, the texts of its strips, its
 * frame in the window area and the requests it puts on the line. Most tests write straight into
 * the CScale record and then call SetOnline or OnUpdate, because the panel takes over record
 * changes at those calls and not by itself. A hint tells OnUpdate whether the status or the limits
 * part changed. The last test uses the whole path instead, from the simulator through the line and
 * the document to the panels.
 */
#include "core/doc/TrafficTerminal.h"
#include "core/line/LineRequest.h"
#include "gui/display/PanelButton.h"
#include "gui/display/PanelDisplay.h"
#include "tests/gui/display/PanelFixture.h"

#include <QFontInfo>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper bound for a wait; the waits end as soon as their condition holds.
constexpr int WAIT_MS = 15000;
// Lamp colours are compared exactly, so these must equal the colours the panel fills with; DARK is
// a lamp that is not lit.
const QColor DARK(50, 50, 50);
const QColor RED(200, 0, 0);
const QColor GREEN(0, 200, 0);
const QColor YELLOW(230, 230, 30);

// The lamps as the panel's description has them: control, record flag, lit colour.
struct CLampCase
{
  const char* m_pszName;
  int m_nId;
  // A pointer to member, so that one test body can set whichever flag the row names.
  qint32 CScale::*m_pFlag;
  QColor m_colour;
};
// The rows of lamp() are indexes into this table, and it also serves as the list of lamps that
// have to stay dark.
const CLampCase LAMPS[] = {
    {"far under", 1011, &CScale::m_bUnder2, RED},
    {"under", 1008, &CScale::m_bUnder, RED},
    {"accept", 1009, &CScale::m_bAccept, GREEN},
    {"over", 1010, &CScale::m_bOver, YELLOW},
    {"far over", 1013, &CScale::m_bOver2, YELLOW},
    {"net", 1002, &CScale::m_bNet, RED},
    {"zero", 1005, &CScale::m_bZero, RED},
    {"motion", 1006, &CScale::m_bMotion, RED},
    {"negative", 1017, &CScale::m_bNegative, RED},
    {"kg", 1004, &CScale::m_bKg, RED},
    {"g", 1007, &CScale::m_bG, RED},
    {"lb", 1016, &CScale::m_bLb, RED},
    {"oz", 1018, &CScale::m_bOz, RED},
};

QString StripText(const CScaleDisplayForm* pForm, const char* pszName)
{
  return pForm->findChild<CPanelButton*>(QString::fromLatin1(pszName))->text();
}

// Lower, accept, upper, tare. Blank strips compare equal to QStringList(4), a list of four empty
// strings.
QStringList LimitStrips(const CScaleDisplayForm* pForm)
{
  return {StripText(pForm, "stripLower"), StripText(pForm, "stripAccept"), StripText(pForm, "stripUpper"),
          StripText(pForm, "stripTare")};
}

// Pixels of colour inside rc.
QList<QPoint> PixelsOf(const QImage& image, const QRect& rc, const QColor& colour)
{
  // The colour must match exactly, so the blended pixels at the edge of smoothed text are not
  // counted.
  QList<QPoint> points;
  for (int y = rc.top(); y <= rc.bottom(); ++y) {
    for (int x = rc.left(); x <= rc.right(); ++x) {
      if (image.pixelColor(x, y) == colour)
        points << QPoint(x, y);
    }
  }
  return points;
}

// Counts the paint events of the panel's controls.
class CPaintCounter : public QObject
{
public:
  explicit CPaintCounter(QWidget* pForm)
  {
    // Reaches the children that exist now, nested ones included; a control created later would go
    // uncounted.
    for (QWidget* pChild : pForm->findChildren<QWidget*>())
      pChild->installEventFilter(this);
  }
  bool eventFilter(QObject* pObject, QEvent* pEvent) override
  {
    // Counted by object name. A control that has not been painted has no entry, so the size of the
    // hash is the number of controls painted.
    if (pEvent->type() == QEvent::Paint)
      m_paints[pObject->objectName()]++;
    // False passes the event on; true would swallow it and the control would not be painted.
    return false;
  }
  QHash<QString, int> m_paints;
};

// The document's terminal as the desktop program has it: a widget in a window of the area.
class CTestTerminal : public QWidget, public CTrafficTerminal
{
public:
  // The traffic text is dropped, since these tests look only at the terminal's window.
  void AppendTraffic(const QString&) override {}
};

} // namespace

// No member carries state between the slots: each test builds its own document, window area and
// panels, and the _data functions only fill tables.
class tst_ScaleDisplayForm : public QObject
{
  Q_OBJECT

private slots:
  void freshPanelIsOffline();
  void lamp_data();
  void lamp();
  void acceptAndOverGoDarkOffline();
  void display();
  void statusStrip();
  void limitStrips_data();
  void limitStrips();
  void repliesRepaintOnlyWhatChanged();
  void title_data();
  void title();
  void frameClosesToHidden();
  void frameKeepsItsSize();
  void hintOneClosesOnlyItsOwn();
  void formOutlivesItsArea();
  void pollPeriod_data();
  void pollPeriod();
  void keysSendTheirCommands();
  void controlsReachableByKeyboard();
  void statusStripShowsTerminal();
  void livePanelsFollowTheSimulator();
};

void tst_ScaleDisplayForm::freshPanelIsOffline()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(7));
  CPanelFixture f;
  QVERIFY(f.ConnectTo(bus));
  // Lit flags in the record do not show while the panel is off-line.
  f.doc.GetScale(7)->m_bKg = 1;
  // The record is filled before the panel exists, so anything lit below would have come from the
  // panel reading it while off-line.
  f.doc.GetScale(7)->m_strDisplay = QStringLiteral("  12.50");
  CScaleDisplayForm* pForm = f.AddPanel(7);
  QVERIFY(pForm);
  QVERIFY(!pForm->IsOnline());

  // One polling round at once, even off-line.
  QVERIFY(bus.WaitForRequest(2, WAIT_MS));
  const std::vector<CSimRequest> requests = bus.Requests();
  QCOMPARE(requests[0].m_nAddress, 7);
  QCOMPARE(requests[0].m_command, QByteArray("Y"));
  QCOMPARE(requests[1].m_command, QByteArray("?S"));
  QCOMPARE(requests[2].m_command, QByteArray("?I"));
  // Period 0 means no repetition: the round above stays the only one until the panel goes on-line.
  QCOMPARE(pForm->GetPollPeriod(), 0);

  QCOMPARE(StripText(pForm, "stripStatus"), QStringLiteral("- offline -"));
  QCOMPARE(LimitStrips(pForm), QStringList(4));
  const QImage image = Grab(pForm);
  for (const CLampCase& lamp : LAMPS)
    QCOMPARE(image.pixelColor(ControlCentre(lamp.m_nId)), DARK);
  const QRect rcDisplay = ControlRect(PANEL_ID_DISPLAY);
  // As many black pixels as the area has, so not one pixel of the record's text was drawn.
  QCOMPARE(PixelsOf(image, rcDisplay, Qt::black).size(), rcDisplay.width() * rcDisplay.height());
  KeepScreenshot(image, QStringLiteral("panel-offline.png"));
}

// A row carries the index and not the entry, because lamp() needs the entry's place in the table.
void tst_ScaleDisplayForm::lamp_data()
{
  QTest::addColumn<int>("nCase");
  for (int n = 0; n < int(std::size(LAMPS)); ++n)
    QTest::newRow(LAMPS[n].m_pszName) << n;
}

void tst_ScaleDisplayForm::lamp()
{
  QFETCH(int, nCase);
  // A reference into the table and not a copy: the loop below finds the lit lamp by comparing
  // addresses.
  const CLampCase& lit = LAMPS[nCase];
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  // The decoder stores masked bits: any non-zero flag lights its lamp.
  f.doc.GetScale(7)->*lit.m_pFlag = 128;
  // Going on-line makes the panel read the record, so the flag has to be set before.
  pForm->SetOnline(true);

  const QImage image = Grab(pForm);
  for (const CLampCase& lamp : LAMPS)
    QCOMPARE(image.pixelColor(ControlCentre(lamp.m_nId)), &lamp == &lit ? lit.m_colour : DARK);
  // The fill colours the lamp's spot, not the black panel around it.
  const QRect rc = ControlRect(lit.m_nId);
  QCOMPARE(image.pixelColor(rc.topLeft()), QColor(Qt::black));
  QCOMPARE(image.pixelColor(rc.topRight()), QColor(Qt::black));
  // The same least size that tst_PanelLayout asks of the spots in the picture.
  QVERIFY(PixelsOf(image, rc, lit.m_colour).size() >= 40);
}

// The record keeps its flags throughout; the lamps go dark because of the panel's state alone.
void tst_ScaleDisplayForm::acceptAndOverGoDarkOffline()
{
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  CScale* pScale = f.doc.GetScale(7);
  pScale->m_bAccept = 1;
  pScale->m_bOver = 1;
  pScale->m_bKg = 1;
  pScale->m_bNet = 1;
  pScale->m_strDisplay = QStringLiteral(" 150.00");
  pScale->m_under = Weight(100.0, 0, WEIGHT_UNIT_KG, 3);
  pScale->m_over = Weight(300.0, 0, WEIGHT_UNIT_KG, 3);
  pScale->m_tare = Weight(50.0, 0, WEIGHT_UNIT_KG, 3);
  pForm->SetOnline(true);
  QImage image = Grab(pForm);
  QCOMPARE(image.pixelColor(ControlCentre(1009)), GREEN);
  QCOMPARE(image.pixelColor(ControlCentre(1010)), YELLOW);
  KeepScreenshot(image, QStringLiteral("panel-lit.png"));

  pForm->SetOnline(false);
  image = Grab(pForm);
  QCOMPARE(image.pixelColor(ControlCentre(1009)), DARK);
  QCOMPARE(image.pixelColor(ControlCentre(1010)), DARK);
}

void tst_ScaleDisplayForm::display()
{
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  f.doc.GetScale(7)->m_strDisplay = QStringLiteral("  12.50");
  pForm->SetOnline(true);
  const QRect rc = ControlRect(PANEL_ID_DISPLAY);
  const QColor text(255, 50, 50);
  // Only pixels in the full text colour are collected. The check for an empty list has to come
  // first, since the searches below dereference what they find.
  const QList<QPoint> red = PixelsOf(Grab(pForm), rc, text);
  QVERIFY(!red.isEmpty());
  // Right-aligned at the top of the black window.
  const auto [minX, maxX] = std::minmax_element(
      red.begin(), red.end(), [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
  // The rightmost text pixel lies within 12 pixels of the right edge. With its leading blanks the
  // text is short enough for the leftmost one to stay right of the centre.
  QVERIFY2(maxX->x() > rc.right() - 12, qPrintable(QString::number(maxX->x())));
  QVERIFY2(minX->x() > rc.center().x(), qPrintable(QString::number(minX->x())));
  const auto minY = std::min_element(red.begin(), red.end(),
                                     [](const QPoint& a, const QPoint& b) { return a.y() < b.y(); });
  QVERIFY2(minY->y() < rc.top() + rc.height() / 3, qPrintable(QString::number(minY->y())));
  // Half the control's height in points, in Arial or its metric twin.
  const auto* pDisplay = pForm->findChild<CPanelDisplay*>(QStringLiteral("display"));
  QCOMPARE(pDisplay->GetDisplayText(), QStringLiteral("  12.50"));
  // Asks the font system what it really uses for Arial, as the positions checked above depend on
  // the width and height of its characters.
  const QString strFamily = QFontInfo(QFont(QStringLiteral("Arial"))).family();
  QVERIFY2(strFamily == QLatin1String("Arial") || strFamily == QLatin1String("Liberation Sans"),
           qPrintable(strFamily));

  pForm->SetOnline(false);
  QVERIFY(PixelsOf(Grab(pForm), rc, text).isEmpty());
  // The panel clears its own copy of the text; the record still holds "  12.50".
  QCOMPARE(pDisplay->GetDisplayText(), QString());
}

void tst_ScaleDisplayForm::statusStrip()
{
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  CScale* pScale = f.doc.GetScale(7);
  pScale->m_bCommError = 1;
  // The flag is set first, because going on-line is what brings it to the strip.
  pForm->SetOnline(true);
  QCOMPARE(StripText(pForm, "stripStatus"), QStringLiteral("communication error"));
  pScale->m_bCommError = 0;
  // The error flag is already cleared, but a limits hint does not touch the status strip, so the
  // old text has to stay.
  pForm->OnUpdate(DOC_HINT_LIMITS, nullptr);
  QCOMPARE(StripText(pForm, "stripStatus"), QStringLiteral("communication error"));
  // Another indicator's reply leaves this record, and so this panel, as it was.
  const CLineRequest other(LINE_REQ_STATUS, 8, "?S", false, f.doc.GetScale(8));
  pForm->OnUpdate(DOC_HINT_STATUS, &other);
  QCOMPARE(StripText(pForm, "stripStatus"), QStringLiteral("communication error"));
  // A status hint with this panel's own request does refresh it, and without an error the strip is
  // empty.
  const CLineRequest own(LINE_REQ_STATUS, 7, "?S", false, pScale);
  pForm->OnUpdate(DOC_HINT_STATUS, &own);
  QCOMPARE(StripText(pForm, "stripStatus"), QString());
}

// The accept strip shows the middle of the two limits. In pounds and ounces it is taken over the
// whole weight: 3 lb 4 oz is 52 oz and 5 lb 8 oz is 88 oz, so the middle is 70 oz or 4 lb 6 oz.
void tst_ScaleDisplayForm::limitStrips_data()
{
  QTest::addColumn<CWeightValue>("under");
  QTest::addColumn<CWeightValue>("over");
  QTest::addColumn<CWeightValue>("tare");
  QTest::addColumn<QStringList>("expected");
  const CWeightValue invalid;
  QTest::newRow("kg") << Weight(100.0, 0, WEIGHT_UNIT_KG, 3) << Weight(300.0, 0, WEIGHT_UNIT_KG, 3)
                      << Weight(50.0, 0, WEIGHT_UNIT_KG, 3)
                      << QStringList{"100.000 kg", "200.000 kg", "300.000 kg", "Tare:  50.000 kg"};
  // The middle is (1001 + 1004) / 2 = 1002.5, shown without decimals as 1002.
  QTest::newRow("g, odd middle") << Weight(1001.0, 0, WEIGHT_UNIT_G, 0) << Weight(1004.0, 0, WEIGHT_UNIT_G, 0)
                                 << Weight(0.0, 0, WEIGHT_UNIT_G, 0)
                                 << QStringList{"   1001 g", "   1002 g", "   1004 g", "Tare:       0 g"};
  // The middle of two whole pound-and-ounce weights, not the pounds of one with the ounces'
  // middle (which would read 5 lb 6.0 oz).
  QTest::newRow("lb/oz") << Weight(4.0, 3, WEIGHT_UNIT_LB_OZ, 1) << Weight(8.0, 5, WEIGHT_UNIT_LB_OZ, 1)
                         << Weight(0.0, 0, WEIGHT_UNIT_LB_OZ, 1)
                         << QStringList{"  3 4.0 lb/oz", "  4 6.0 lb/oz", "  5 8.0 lb/oz",
                                        "Tare:   0 0.0 lb/oz"};
  // 15.95 oz rounds to 16.0 oz, which is shown as the next pound.
  QTest::newRow("lb/oz carry") << Weight(15.9, 0, WEIGHT_UNIT_LB_OZ, 1)
                               << Weight(0.0, 1, WEIGHT_UNIT_LB_OZ, 1) << Weight(0.0, 0, WEIGHT_UNIT_LB_OZ, 1)
                               << QStringList{" 0 15.9 lb/oz", "  1 0.0 lb/oz", "  1 0.0 lb/oz",
                                              "Tare:   0 0.0 lb/oz"};
  // One invalid value of the three blanks all four strips, also those whose own value is valid.
  QTest::newRow("tare invalid") << Weight(100.0, 0, WEIGHT_UNIT_KG, 3) << Weight(300.0, 0, WEIGHT_UNIT_KG, 3)
                                << invalid << QStringList(4);
  QTest::newRow("upper invalid") << Weight(100.0, 0, WEIGHT_UNIT_KG, 3) << invalid
                                 << Weight(50.0, 0, WEIGHT_UNIT_KG, 3) << QStringList(4);
  QTest::newRow("lower invalid") << invalid << Weight(300.0, 0, WEIGHT_UNIT_KG, 3)
                                 << Weight(50.0, 0, WEIGHT_UNIT_KG, 3) << QStringList(4);
}

void tst_ScaleDisplayForm::limitStrips()
{
  QFETCH(CWeightValue, under);
  QFETCH(CWeightValue, over);
  QFETCH(CWeightValue, tare);
  QFETCH(QStringList, expected);
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  // On-line before the limits are set, so the strips start out blank and each hint below can be
  // judged by itself.
  pForm->SetOnline(true);
  CScale* pScale = f.doc.GetScale(7);
  pScale->m_under = under;
  pScale->m_over = over;
  pScale->m_tare = tare;
  // A status hint leaves the limit strips alone even though the record's limits have changed.
  pForm->OnUpdate(DOC_HINT_STATUS, nullptr);
  QCOMPARE(LimitStrips(pForm), QStringList(4));
  pForm->OnUpdate(DOC_HINT_LIMITS, nullptr);
  QCOMPARE(LimitStrips(pForm), expected);
  pForm->SetOnline(false);
  QCOMPARE(LimitStrips(pForm), QStringList(4));
}

void tst_ScaleDisplayForm::repliesRepaintOnlyWhatChanged()
{
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  CScale* pScale = f.doc.GetScale(7);
  pScale->m_strDisplay = QStringLiteral("   1.00");
  pForm->SetOnline(true);
  // The first paints must be over before the counter is installed, or they would be counted as
  // answers to a reply.
  QVERIFY(QTest::qWaitForWindowExposed(&f.area));
  QCoreApplication::processEvents();
  CPaintCounter counter(pForm);

  // A status reply that changes one lamp repaints that lamp only.
  pScale->m_bMotion = 1;
  // A hint without a request is not tied to an address, so the panel takes it as its own.
  pForm->OnUpdate(DOC_HINT_STATUS, nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(counter.m_paints.value(QStringLiteral("lampMotion")), 1, WAIT_MS);
  // Lets paints that are still queued arrive; only then does a size of 1 say that nothing else was
  // repainted.
  QCoreApplication::processEvents();
  QCOMPARE(counter.m_paints.size(), 1);

  // One that changes nothing repaints nothing; a changed display repaints the display.
  counter.m_paints.clear();
  // The three updates run before the event loop does. A needless repaint caused by the first two
  // would show up as a further entry beside the display.
  pForm->OnUpdate(DOC_HINT_STATUS, nullptr);
  pForm->OnUpdate(DOC_HINT_LIMITS, nullptr);
  pScale->m_strDisplay = QStringLiteral("   1.20");
  pForm->OnUpdate(DOC_HINT_STATUS, nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(counter.m_paints.value(QStringLiteral("display")), 1, WAIT_MS);
  QCoreApplication::processEvents();
  QCOMPARE(counter.m_paints.size(), 1);

  // A limits reply repaints the four limit strips.
  counter.m_paints.clear();
  pScale->m_under = Weight(1.0, 0, WEIGHT_UNIT_KG, 2);
  pScale->m_over = Weight(2.0, 0, WEIGHT_UNIT_KG, 2);
  pScale->m_tare = Weight(0.0, 0, WEIGHT_UNIT_KG, 2);
  pForm->OnUpdate(DOC_HINT_LIMITS, nullptr);
  QTRY_COMPARE_WITH_TIMEOUT(counter.m_paints.value(QStringLiteral("stripTare")), 1, WAIT_MS);
  QCoreApplication::processEvents();
  // The strips were blank until now, so each of them gets a new text and has to be painted.
  QCOMPARE(QSet<QString>(counter.m_paints.keyBegin(), counter.m_paints.keyEnd()),
           (QSet<QString>{"stripLower", "stripAccept", "stripUpper", "stripTare"}));
}

void tst_ScaleDisplayForm::title_data()
{
  QTest::addColumn<int>("nAddress");
  QTest::addColumn<QString>("strName");
  QTest::addColumn<QString>("expected");
  // The address is padded to two digits.
  QTest::newRow("07") << 7 << "Hopper"
                      << "Hopper [07]";
  QTest::newRow("42") << 42 << "Silo 2"
                      << "Silo 2 [42]";
  // A name may contain "%1" or "[*]" and must come through as it is, not be treated as a
  // placeholder.
  QTest::newRow("literal") << 9 << "A%1[*]"
                           << "A%1[*] [09]";
}

void tst_ScaleDisplayForm::title()
{
  QFETCH(int, nAddress);
  QFETCH(QString, strName);
  QFETCH(QString, expected);
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(nAddress, strName);
  QCOMPARE(pForm->GetScaleTitle(), expected);
  auto* pFrame = qobject_cast<CScaleDisplayFrame*>(pForm->parentWidget());
  // Qt takes "[*]" in a window title as the place of its modified mark, and a doubled one as the
  // literal text. The frame's title therefore holds the name's "[*]" doubled, which is undone here
  // before comparing.
  QCOMPARE(pFrame->windowTitle().replace(QStringLiteral("[*][*]"), QStringLiteral("[*]")),
           QStringLiteral("Line.rv3 - ") + expected);
  // A renamed indicator, or a document saved under a new name, shows on the next title update.
  f.doc.GetScale(nAddress)->m_strName = QStringLiteral("Renamed");
  f.factory.m_strDocTitle = QStringLiteral("Other.rv3");
  f.doc.SyncScaleViews();
  // Just the start is compared, since the address that follows differs from row to row.
  QVERIFY(pFrame->windowTitle().startsWith(QStringLiteral("Other.rv3 - Renamed [")));
  QCOMPARE(pFrame->GetDocument(), &f.doc);
  QCOMPARE(pFrame->GetMenuId(), int(MENU_DISPLAY));
}

void tst_ScaleDisplayForm::frameClosesToHidden()
{
  CPanelFixture f;
  // Set before AddPanel, because the frame takes its position from the record when it is created.
  f.doc.GetScale(7)->m_ptFrame = QPoint(30, 40);
  CScaleDisplayForm* pForm = f.AddPanel(7);
  QMdiSubWindow* pFrame = f.area.subWindowList().value(0);
  QVERIFY(pFrame && pFrame->widget() == pForm);
  QCOMPARE(pFrame->pos(), QPoint(30, 40));
  pForm->SetOnline(true);
  QVERIFY(pForm->GetPollPeriod() > 0);

  // Closing hides the frame and clears its show flag in the record, but the form stays with the
  // document and goes on polling.
  pFrame->close();
  QVERIFY(!pFrame->isVisible());
  QCOMPARE(f.doc.GetScale(7)->m_nFlags & SCALE_SHOW_DISPLAY, 0u);
  QCOMPARE(f.Form(7), pForm);
  QVERIFY(pForm->GetPollPeriod() > 0);

  // Shown again where it was.
  pFrame->move(60, 20);
  // The frame was moved while hidden; showing it must keep the new place and not go back to (30,
  // 40).
  f.doc.ShowScaleDisplay(7, true);
  QVERIFY(pFrame->isVisible());
  QCOMPARE(pForm->GetFramePosition(), QPoint(60, 20));
}

void tst_ScaleDisplayForm::frameKeepsItsSize()
{
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  QMdiSubWindow* pFrame = f.area.subWindowList().value(0);
  QCOMPARE(pForm->size(), QSize(PANEL_PICTURE_WIDTH, PANEL_PICTURE_HEIGHT));
  QVERIFY(!(pFrame->windowFlags() & Qt::WindowMaximizeButtonHint));
  const QSize size = pFrame->size();
  // Resizing, maximising and tiling are the ways an area can change a frame's size; each must
  // leave it as it was, or the panel would no longer match its fixed picture.
  pFrame->resize(size + QSize(100, 80));
  QCOMPARE(pFrame->size(), size);
  pFrame->showMaximized();
  QVERIFY(!pFrame->isMaximized());
  QCOMPARE(pFrame->size(), size);
  f.area.tileSubWindows();
  QCOMPARE(pFrame->size(), size);
  KeepScreenshot(f.area.grab().toImage(), QStringLiteral("panel-frame.png"));
  QCOMPARE(pForm->size(), QSize(PANEL_PICTURE_WIDTH, PANEL_PICTURE_HEIGHT));
}

void tst_ScaleDisplayForm::hintOneClosesOnlyItsOwn()
{
  CPanelFixture f;
  CScaleDisplayForm* pForm7 = f.AddPanel(7);
  QVERIFY(f.AddPanel(8));
  QCOMPARE(f.area.subWindowList().size(), 2);

  f.doc.GetScale(8)->m_nFlags = 0;
  f.doc.CloseScaleView(8);
  // No events are processed in between, so the frame has to leave the area within the call itself.
  QCOMPARE(f.area.subWindowList().size(), 1);
  QCOMPARE(f.area.subWindowList().first()->widget(), pForm7);
  QCOMPARE(f.Form(7), pForm7);

  f.doc.GetScale(7)->m_nFlags = 0;
  // Names no address: it brings the windows in line with the flags, and a panel whose flags are
  // cleared is closed.
  f.doc.SyncScaleViews();
  QVERIFY(f.area.subWindowList().isEmpty());
}

void tst_ScaleDisplayForm::formOutlivesItsArea()
{
  CWevoDoc doc{QStringList{}};
  // Held by a pointer so that the test can destroy the area while the document is still alive,
  // which CPanelFixture with its own area does not allow for.
  auto pArea = std::make_unique<QMdiArea>();
  CPanelFactory factory(pArea.get());
  doc.SetScaleViewFactory(&factory);
  doc.GetScale(7)->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
  doc.SyncScaleViews();
  auto* pForm = dynamic_cast<CScaleDisplayForm*>(doc.GetScale(7)->m_pView);
  QVERIFY(pForm);
  // The window area goes first, as when the main window is torn down before its documents.
  pArea.reset();
  // The form was not deleted along with its frame. The calls that follow must cope without one,
  // and the position falls back to (0, 0).
  QCOMPARE(pForm->parentWidget(), nullptr);
  pForm->SetOnline(true);
  pForm->ShowFrame(true);
  QCOMPARE(pForm->GetFramePosition(), QPoint());
  // Closing comes last, while the document still has its view but the view has no frame.
  doc.OnCloseDocument();
}

void tst_ScaleDisplayForm::pollPeriod_data()
{
  QTest::addColumn<uint>("nRefreshMs");
  QTest::addColumn<int>("nPeriod");
  QTest::newRow("default") << 500u << 500;
  QTest::newRow("30 s") << 30000u << 30000;
  // A timer with interval 0 fires on every pass of the event loop, so the period is kept at 10 ms
  // or more.
  QTest::newRow("stored 0 cannot spin") << 0u << 10;
  // A timer's interval is a signed int, so 4294967295 is limited to 2147483647 instead of turning
  // negative.
  QTest::newRow("beyond a timer") << 0xFFFFFFFFu << int(std::numeric_limits<int>::max());
}

void tst_ScaleDisplayForm::pollPeriod()
{
  QFETCH(uint, nRefreshMs);
  QFETCH(int, nPeriod);
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  // Set before going on-line, where the period is taken over; off-line it reads 0 whatever the
  // record holds.
  f.doc.GetScale(7)->m_nRefreshMs = nRefreshMs;
  QCOMPARE(pForm->GetPollPeriod(), 0);
  pForm->SetOnline(true);
  QCOMPARE(pForm->GetPollPeriod(), nPeriod);
  // A hidden panel keeps polling.
  pForm->ShowFrame(false);
  QCOMPARE(pForm->GetPollPeriod(), nPeriod);
  pForm->SetOnline(false);
  QCOMPARE(pForm->GetPollPeriod(), 0);
}

void tst_ScaleDisplayForm::keysSendTheirCommands()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  QVERIFY(bus.AddIndicator(7));
  CPanelFixture f;
  QVERIFY(f.ConnectTo(bus));
  CScaleDisplayForm* pForm = f.AddPanel(7);
  // Keys act whatever the panel's own state, as long as the line is on-line.
  const QList<QPair<const char*, QByteArray>> keys = {
      {"keyTarget", "VB0"}, {"keyPrint", "VB1"}, {"keyZero", "VB2"}, {"keyOver", "VB3"},
      {"keyId", "VB4"},     {"keyTare", "VB5"},  {"keyUnit", "VB6"}, {"keyUnder", "VB7"}};
  // Grows along with the clicks, so it holds the commands in the order in which they must reach
  // the line.
  QList<QByteArray> expected;
  for (const auto& [pszKey, command] : keys) {
    auto* pKey = pForm->findChild<CPanelButton*>(QString::fromLatin1(pszKey));
    QVERIFY(pKey);
    QTest::mouseClick(pKey, Qt::LeftButton);
    expected << command;
  }
  // The keyboard works the same key.
  auto* pZero = pForm->findChild<CPanelButton*>(QStringLiteral("keyZero"));
  pZero->setFocus(Qt::TabFocusReason);
  QTest::keyClick(pZero, Qt::Key_Space);
  expected << "VB2";

  // Reads the bus afresh on each try and leaves out the polling requests, so the whole list can be
  // compared: a missing, doubled or swapped command fails.
  const auto keyCommands = [&bus] {
    QList<QByteArray> commands;
    for (const CSimRequest& request : bus.Requests()) {
      if (request.m_nAddress == 7 && request.m_command.startsWith("VB"))
        commands << request.m_command;
    }
    return commands;
  };
  QTRY_COMPARE_WITH_TIMEOUT(keyCommands(), expected, WAIT_MS);
}

void tst_ScaleDisplayForm::controlsReachableByKeyboard()
{
  CPanelFixture f;
  CScaleDisplayForm* pForm = f.AddPanel(7);
  // The focus chain runs through the 27 controls in the template's order.
  QWidget* pControl = pForm->findChild<QWidget*>(QString::fromLatin1(g_panelTemplate[0].m_pszObjectName));
  for (const CPanelControl& control : g_panelTemplate) {
    QVERIFY(pControl);
    QCOMPARE(pControl->objectName(), QString::fromLatin1(control.m_pszObjectName));
    QVERIFY(pControl->focusPolicy() & Qt::TabFocus);
    QVERIFY(!pControl->accessibleName().isEmpty());
    QCOMPARE(pControl->toolTip(), pControl->accessibleName());
    if (control.m_nKind == PANEL_KEY || control.m_nKind == PANEL_STRIP) {
      QCOMPARE(pControl->cursor().shape(), Qt::BitmapCursor);
      QCOMPARE(pControl->cursor().hotSpot(), QPoint(0, 0));
    }
    // Steps over widgets that are not direct children of the form. Stopping at the form itself
    // keeps the search from circling; a control missing from the chain then fails the name check
    // above.
    do {
      pControl = pControl->nextInFocusChain();
    } while (pControl->parentWidget() != pForm && pControl != pForm);
  }
  // The hand is grey while off-line.
  QWidget* pKey = pForm->findChild<QWidget*>(QStringLiteral("keyTare"));
  // Taken before the panel goes on-line, as the cursor's picture is replaced then.
  const QImage offline = pKey->cursor().pixmap().toImage();
  pForm->SetOnline(true);
  QVERIFY(!offline.isNull());
  QVERIFY(pKey->cursor().pixmap().toImage() != offline);
  QCOMPARE(pKey->accessibleName(), QStringLiteral("Tare"));
  QCOMPARE(pForm->findChild<QWidget*>(QStringLiteral("stripUpper"))->accessibleName(),
           QStringLiteral("Upper limit"));
}

void tst_ScaleDisplayForm::statusStripShowsTerminal()
{
  CPanelFixture f;
  auto* pTerminal = new CTestTerminal;
  // The area takes ownership of the window and the terminal in it, so neither is deleted here.
  QMdiSubWindow* pTerminalFrame = f.area.addSubWindow(pTerminal);
  pTerminalFrame->showMinimized();
  CScaleDisplayForm* pForm = f.AddPanel(7);
  auto* pStatus = pForm->findChild<CPanelButton*>(QStringLiteral("stripStatus"));
  // No terminal: nothing happens.
  QTest::mouseClick(pStatus, Qt::LeftButton);
  QVERIFY(pTerminalFrame->isMinimized());

  // From here on the document knows its terminal, and the same click restores the minimized window
  // and makes it the active one.
  f.doc.SetTerminalView(pTerminal);
  QTest::mouseClick(pStatus, Qt::LeftButton);
  QVERIFY(!pTerminalFrame->isMinimized());
  QCOMPARE(f.area.activeSubWindow(), pTerminalFrame);
  // The area deletes the terminal, so the document must let go of it before the fixture is torn
  // down.
  f.doc.SetTerminalView(nullptr);
}

void tst_ScaleDisplayForm::livePanelsFollowTheSimulator()
{
  CSimBus bus;
  QVERIFY(bus.OpenPty());
  for (int nAddress : {5, 7, 12})
    QVERIFY(bus.AddIndicator(nAddress));
  QVERIFY(bus.SetLoad(7, 12.34));
  QVERIFY(bus.SetLimits(7, 10.0, 20.0));
  CSimFaults silent;
  // Indicator 12 is on the bus but does not answer, which its panel has to report as a
  // communication error.
  silent.m_bSilent = true;
  QVERIFY(bus.SetFaults(12, silent));
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strPath = dir.filePath(QStringLiteral("three.rv3"));
  {
    // Lives in its own block, so that it is gone before the second document opens the same port.
    CWevoDoc stored{QStringList{}};
    stored.GetLine().SetPortName(bus.SlavePath());
    // The document is saved with its port open; once reopened, its panels are expected on-line
    // without further help.
    QVERIFY(stored.GetLine().OpenPort());
    for (int nAddress : {5, 7, 12}) {
      CScale* pScale = stored.GetScale(nAddress);
      pScale->m_nFlags = SCALE_CONFIGURED | SCALE_SHOW_DISPLAY;
      // Polls every 100 ms, so changes reach the panels soon.
      pScale->m_nRefreshMs = 100;
    }
    QVERIFY(stored.OnSaveDocument(strPath));
  }

  CPanelFixture f;
  QVERIFY(f.doc.OnOpenDocument(strPath));
  QCOMPARE(f.area.subWindowList().size(), 3);
  CScaleDisplayForm* pForm = f.Form(7);
  QVERIFY(pForm->IsOnline());
  const auto* pDisplay = pForm->findChild<CPanelDisplay*>(QStringLiteral("display"));
  // Compares a part of the text, because the display is padded with leading blanks.
  QTRY_VERIFY2_WITH_TIMEOUT(pDisplay->GetDisplayText().contains(QStringLiteral("12.34")),
                            qPrintable(pDisplay->GetDisplayText()), WAIT_MS);
  QTRY_COMPARE_WITH_TIMEOUT(StripText(pForm, "stripUpper"), QStringLiteral("  20.00 kg"), WAIT_MS);
  // Needs no wait of its own: a limits reply refreshes the limit strips together, and the upper
  // one has already arrived.
  QCOMPARE(StripText(pForm, "stripLower"), QStringLiteral("  10.00 kg"));
  QCOMPARE(StripText(pForm, "stripStatus"), QString());
  // The panel is grabbed anew on each try, so the loop sees the lamp light up with a later status
  // reply.
  QTRY_COMPARE_WITH_TIMEOUT(Grab(pForm).pixelColor(ControlCentre(1004)), RED, WAIT_MS);
  // The silent indicator's panel says so.
  QTRY_COMPARE_WITH_TIMEOUT(StripText(f.Form(12), "stripStatus"), QStringLiteral("communication error"),
                            WAIT_MS);

  // A new weight on the platform reaches the display.
  QVERIFY(bus.SetLoad(7, 15.5));
  // No hint is given by the test: the panel's own polling has to fetch the new weight.
  QTRY_VERIFY2_WITH_TIMEOUT(pDisplay->GetDisplayText().contains(QStringLiteral("15.50")),
                            qPrintable(pDisplay->GetDisplayText()), WAIT_MS);
}

QTEST_MAIN(tst_ScaleDisplayForm)
#include "tst_scaledisplayform.moc"
