/*
 * Checks the About box from outside: its picture, version text and link label, then what a click
 * on the link does when the address opens and when it cannot. Link colours are read from the
 * rendered pixels through ShowsColour, so the tests see what is painted and not just a flag. The
 * last test feeds codes straight to CLinkLabel::ErrorText and needs no window.
 */
#include "core/Version.h"
#include "gui/pictures/AboutBox.h"
#include "gui/pictures/LinkLabel.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/UrlSink.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The match is exact: blended pixels at the edges of smoothed text do not count, so a single fully
// covered pixel of a glyph decides.
bool ShowsColour(QWidget* pWidget, const QColor& colour)
{
  const QImage shot = pWidget->grab().toImage();
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (QColor(shot.pixel(x, y)) == colour)
        return true;
  return false;
}

} // namespace

class tst_AboutBox : public QObject
{
  Q_OBJECT

private slots:
  void showsPictureAndVersion()
  {
    CAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About Wevo"));
    QVERIFY(box.GetDib().IsLoaded());
    QCOMPARE(box.GetBackgroundMode(), int(PICTURE_STRETCH));
    QCOMPARE(box.findChild<QLabel*>(QStringLiteral("editVersion"))->text(),
             QStringLiteral("Version: " WEVO_VERSION_STRING "\n"));
    CLinkLabel* pLink = box.GetLinkLabel();
    QCOMPARE(pLink->text(), QStringLiteral(WEVO_MAKER_URL));
    QCOMPARE(pLink->GetUrl(), QStringLiteral(WEVO_MAKER_URL));
    QCOMPARE(pLink->toolTip(), QStringLiteral(WEVO_MAKER_URL));
    // Qt::BitmapCursor means the label carries a cursor made from a picture, not one of Qt's stock
    // shapes.
    QCOMPARE(pLink->cursor().shape(), Qt::BitmapCursor);
    // Fitted to its text, around the middle of the place it was given.
    // Shrunk by the same whole number of pixels at each side, so an odd spare pixel stays.
    const int nText = QFontMetrics(pLink->font()).size(Qt::TextSingleLine, pLink->text()).width();
    // For example, 7 spare pixels lose 3 at each side, which leaves the label one pixel wider than
    // its text.
    QVERIFY2(pLink->width() == nText || pLink->width() == nText + 1,
             qPrintable(QString::number(pLink->width())));
    QVERIFY(qAbs(pLink->geometry().center().x() - 163) <= 1);
  }

  void followedLinkChangesColour()
  {
    // The stand-in browser takes the link, not the desktop's opener.
    QTemporaryDir emptyPath;
    CSearchPathOnly searchPath(emptyPath.path());
    CUrlSink sink;
    // Qt calls the sink's slot by its name, "Open", for https addresses in the whole process,
    // until the handler is unset at the end.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "Open");
    {
      CAboutBox box;
      box.show();
      CLinkLabel* pLink = box.GetLinkLabel();
      QVERIFY(ShowsColour(pLink, QColor(0, 0, 238)));
      SaveShot(&box, QStringLiteral("about"));
      QTest::mouseClick(pLink, Qt::LeftButton);
      QCOMPARE(sink.m_opened, QList<QUrl>{QUrl(QStringLiteral(WEVO_MAKER_URL))});
      QVERIFY(pLink->IsVisited());
      QVERIFY(ShowsColour(pLink, QColor(85, 26, 139)));
      // No unvisited blue may remain, so the whole text has to be repainted.
      QVERIFY(!ShowsColour(pLink, QColor(0, 0, 238)));
    }
    // Being visited belongs to one label object; a new box starts unvisited and blue again.
    CAboutBox reopened;
    reopened.show();
    QVERIFY(!reopened.GetLinkLabel()->IsVisited());
    QVERIFY(ShowsColour(reopened.GetLinkLabel(), QColor(0, 0, 238)));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  }

  void linkThatCannotOpenIsReported()
  {
    // No browser and no opener can be found.
    QTemporaryDir emptyPath;
    CSearchPathOnly searchPath(emptyPath.path());
    CRecordingPrompt prompt;
    CAboutBox box;
    box.GetLinkLabel()->SetPrompt(&prompt);
    box.show();
    QTest::mouseClick(box.GetLinkLabel(), Qt::LeftButton);
    QCOMPARE(prompt.m_texts, QStringList{"Unable to open hyperlink:\n\nThe specified file was not found."});
    // Only a link that really opened counts as visited.
    QVERIFY(!box.GetLinkLabel()->IsVisited());
  }

  void failureTexts_data()
  {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("no association")
        << 31 << "There is no application associated\nwith the given filename extension.";
    // A code without a text of its own appears as a number in the message.
    QTest::newRow("unknown") << 42 << "Unknown Error (42) occurred.";
    // The comparison is exact, so the blank at the end of this text has to stay.
    QTest::newRow("sharing keeps its blank") << 26 << "A sharing violation occurred. ";
    QTest::newRow("out of resources") << 0 << "The operating system is out\nof memory or resources.";
  }
  void failureTexts()
  {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(CLinkLabel::ErrorText(code), QStringLiteral("Unable to open hyperlink:\n\n") + text);
  }
};

QTEST_MAIN(tst_AboutBox)
#include "tst_aboutbox.moc"
