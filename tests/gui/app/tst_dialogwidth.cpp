#include "gui/app/DialogWidth.h"
#include "tests/gui/WindowCatalog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

// Every dialog is wide enough for its caption: the title in the title bar's bold face beside the
// window manager's icon and buttons, so that no title is cut short.
class TestDialogWidth : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(m_fixture.Start()); }
  void cleanupTestCase() { m_fixture.m_pDoc.reset(); }

  void captionNeedsItsTextAndTheFrame()
  {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QString strTitle = QStringLiteral("Automatic detection of scales in progress...");
    QVERIFY(CDialogWidth::CaptionNeed(strTitle) >= QFontMetrics(bold).horizontalAdvance(strTitle) + 100);
  }

  void dialogsAreAsWideAsTheirCaptions_data() { AddCatalogRows(true); }
  void dialogsAreAsWideAsTheirCaptions()
  {
    QFETCH(int, nEntry);
    QString strTitle;
    int nWidth = 0;
    int nMinimum = 0;
    const bool bShown = WindowCatalog().at(nEntry).m_fnOpen(m_fixture, [&](QWidget* pWindow) {
      strTitle = pWindow->windowTitle();
      nWidth = pWindow->width();
      SaveShot(pWindow, QString::fromLatin1(QTest::currentDataTag()));
      // Made as narrow as it lets itself be, after it came up.
      pWindow->resize(1, pWindow->height());
      nMinimum = pWindow->width();
    });
    QVERIFY(bShown);
    QVERIFY(!strTitle.isEmpty());
    const int nNeed = CDialogWidth::CaptionNeed(strTitle);
    QVERIFY2(nWidth >= nNeed, qPrintable(QStringLiteral("%1: %2 < %3").arg(strTitle).arg(nWidth).arg(nNeed)));
    QVERIFY2(nMinimum >= nNeed,
             qPrintable(QStringLiteral("%1: %2 < %3").arg(strTitle).arg(nMinimum).arg(nNeed)));
  }

  // A dialog of fixed size keeps its width through its layout, also when the layout is redone
  // because a control comes and goes, and a caption given while it is shown widens it too.
  void aFixedDialogStaysWideAndFollowsItsCaption()
  {
    QDialog dialog;
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pNote = new QLabel(QStringLiteral("x"));
    pLayout->addWidget(new QLabel(QStringLiteral("y")));
    pLayout->addWidget(pNote);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    dialog.setWindowTitle(QStringLiteral("A caption wider than the dialog's contents"));
    dialog.show();
    const int nNeed = CDialogWidth::CaptionNeed(dialog.windowTitle());
    QVERIFY(dialog.width() >= nNeed);
    pNote->hide();
    pLayout->activate();
    QVERIFY(dialog.width() >= nNeed);
    dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(", and now wider still"));
    QVERIFY(dialog.width() >= CDialogWidth::CaptionNeed(dialog.windowTitle()));
  }

private:
  CCatalogFixture m_fixture;
};

QTEST_MAIN(TestDialogWidth)
#include "tst_dialogwidth.moc"
