#include "demo/DemoSetup.h"
#include "gui/app/GuiStrings.h"
#include "gui/app/MainFrame.h"
#include "gui/app/WevoApp.h"
#include "tests/gui/GuiTestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// The smallest screen the demo is made for.
const QSize SCREEN_SIZE(1024, 768);
constexpr int RECORDS_SHOWN = 10;
constexpr int RECORDS_MS = 90000;

// The records of the window's text that its view shows from their start, each on one line of its
// own: on a small screen the room beside the panels cuts a record's end, which scrolls into view.
int RecordsInView(const QTextEdit& text)
{
  const QRect rcView(QPoint(text.horizontalScrollBar()->value(), text.verticalScrollBar()->value()),
                     text.viewport()->size());
  int nShown = 0;
  for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
    const QRectF rcBlock = text.document()->documentLayout()->blockBoundingRect(block);
    if (!block.text().isEmpty() && block.layout()->lineCount() == 1 && rcBlock.top() >= rcView.top() &&
        rcBlock.bottom() <= rcView.bottom() + 1 && rcBlock.left() >= rcView.left())
      ++nShown;
  }
  return nShown;
}

} // namespace

// `wevo --demo` on a screen of 1024 x 768: the four front panels whole in the window area, and the
// records window on the screen, clear of them, with ten records in view, each on its one line.
class tst_DemoLayout : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase()
  {
    QVERIFY(m_tmp.isValid());
    KeepDemoIn(m_tmp.path());
  }

  void fitsTheSmallScreen()
  {
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), SCREEN_SIZE);
    CRecordingPrompt prompt;
    CWevoApp app(&prompt);
    app.SetInstanceName(m_tmp.filePath(QStringLiteral("instance")));
    QCOMPARE(
        app.InitInstance({QStringLiteral("wevo"), QStringLiteral("--demo"), QStringLiteral("--no-splash")}),
        std::nullopt);
    CMainFrame* pFrame = app.GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(pFrame));
    QWidget* pRecords = nullptr;
    for (QWidget* pWindow : QApplication::topLevelWidgets()) {
      if (pWindow->isVisible() && pWindow->windowTitle() == GuiString(IDS_DEMO_WINDOW_TITLE))
        pRecords = pWindow;
    }
    QVERIFY(pRecords);
    auto* pText = pRecords->findChild<QTextEdit*>();
    QVERIFY(pText);

    // Every panel whole in the window area, none covering another or the records window.
    QMdiArea* pArea = pFrame->GetMdiArea();
    const QRect rcArea(QPoint(0, 0), pArea->viewport()->size());
    const QRect rcRecords = pRecords->frameGeometry();
    QList<QRect> panels;
    for (QMdiSubWindow* pWindow : pArea->subWindowList()) {
      if (!pWindow->isVisible() || pWindow->isMinimized())
        continue;
      QVERIFY2(rcArea.contains(pWindow->geometry()), qPrintable(pWindow->windowTitle()));
      const QRect rcOnScreen(pArea->viewport()->mapToGlobal(pWindow->pos()), pWindow->size());
      QVERIFY2(!rcOnScreen.intersects(rcRecords), qPrintable(pWindow->windowTitle()));
      for (const QRect& rcOther : panels)
        QVERIFY(!rcOther.intersects(rcOnScreen));
      panels << rcOnScreen;
    }
    QCOMPARE(panels.size(), CDemoSetup::IndicatorCount());
    QVERIFY(QRect(QPoint(0, 0), SCREEN_SIZE).contains(rcRecords));

    QTRY_VERIFY_WITH_TIMEOUT(RecordsInView(*pText) >= RECORDS_SHOWN, RECORDS_MS);
    SaveShot(pFrame, pRecords);
    QVERIFY(pFrame->close());
  }

private:
  // The screen as a person sees it, the records window over the main window, for a look.
  static void SaveShot(QWidget* pFrame, QWidget* pRecords)
  {
    const QString strDir = qEnvironmentVariable("WEVO_SHOT_DIR");
    if (strDir.isEmpty())
      return;
    QImage screen(SCREEN_SIZE, QImage::Format_RGB32);
    screen.fill(Qt::black);
    QPainter painter(&screen);
    painter.drawPixmap(pFrame->frameGeometry().topLeft(), pFrame->grab());
    painter.drawPixmap(pRecords->frameGeometry().topLeft(), pRecords->grab());
    painter.end();
    screen.save(strDir + QStringLiteral("/demo-1024x768.png"));
  }

  QTemporaryDir m_tmp;
};

int main(int argc, char* argv[])
{
  // An offscreen screen of the size asked for, described to the platform plugin in a file.
  QTemporaryDir dir;
  QFile config(dir.filePath(QStringLiteral("screen.json")));
  if (!config.open(QIODevice::WriteOnly) ||
      config.write(QStringLiteral("{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                  "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(SCREEN_SIZE.width())
                       .arg(SCREEN_SIZE.height())
                       .toUtf8()) < 0)
    return 1;
  config.close();
  qputenv("QT_QPA_PLATFORM",
          QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(config.fileName()));
  QApplication application(argc, argv);
  tst_DemoLayout test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_demolayout.moc"
