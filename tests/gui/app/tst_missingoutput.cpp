/*
 * Saves a set-up in which one weighing log names an output that exists and another names one that
 * does not, then opens it through the terminal template and counts the reports. The saved file is
 * the only link between the two halves, since the first document is gone before the template loads
 * the path. The signal spy has to be in place before the open, because the report is emitted
 * during it.
 */
#include "core/output/FileOutput.h"
#include "core/output/OutputMap.h"
#include "demo/WeighingLogBuilder.h"
#include "gui/app/DesktopDialogs.h"
#include "gui/app/TerminalTemplate.h"
#include "gui/line/TerminalFrame.h"
#include "gui/line/TerminalView.h"
#include "tests/gui/GuiTestSupport.h"

#include <QMdiArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList LEADERS{QStringLiteral(WEVO_BIN_DIR "/weighing-log.mlp")};

} // namespace

// A document whose measurement writes to an output it does not have opens, and says so once:
// in its terminal and for the status bar.
class tst_MissingOutput : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(IsolateUserSettings()); }

  void toldOnceWhenOpened()
  {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strPath = dir.filePath(QStringLiteral("plant.rv3"));
    {
      CWevoDoc doc(LEADERS);
      auto* pLog = new CFileOutput;
      pLog->m_strName = QStringLiteral("Log");
      pLog->m_strFileName = dir.filePath(QStringLiteral("w.log"));
      doc.GetOutputs().Add(pLog);
      // "Nope" matches no output added above. "Kept" writes to "Log" and is the control: a warning
      // about it too would change the count or the terminal text.
      QVERIFY(CWeighingLogBuilder::Add(doc, QStringLiteral("Log book"), QStringLiteral("Nope")));
      QVERIFY(CWeighingLogBuilder::Add(doc, QStringLiteral("Kept"), QStringLiteral("Log")));
      QVERIFY(doc.OnSaveDocument(strPath));
    }

    CRecordingPrompt prompt;
    QMdiArea area;
    CDesktopDialogs dialogs(&area);
    CTerminalTemplate docs(&area, &prompt, &dialogs, nullptr, LEADERS);
    QSignalSpy status(&docs, &CTerminalTemplate::StatusReport);
    CWevoDoc* pDoc = docs.OpenDocumentFile(strPath);
    QVERIFY(pDoc);
    const QString strWarning = QStringLiteral(
        "Measurement Log book writes to Nope, which this set-up does not have: its records go nowhere");
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.first().first().toString(), strWarning);
    // The whole terminal text is compared, so a second copy of the warning would fail here as
    // well.
    QCOMPARE(docs.GetTerminalFrame(pDoc)->GetView()->toPlainText(), strWarning + u'\n');
    QVERIFY(prompt.m_texts.isEmpty());

    // Opening it again only brings its window forward.
    QCOMPARE(docs.OpenDocumentFile(strPath), pDoc);
    QCOMPARE(status.size(), 1);
  }
};

QTEST_MAIN(tst_MissingOutput)
#include "tst_missingoutput.moc"
