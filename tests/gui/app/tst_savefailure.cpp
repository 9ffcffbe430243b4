/*
 * Makes two saves fail in different ways, on a full disk and onto a named pipe, and checks the
 * message, the document and the disk afterwards. Both tests go through the main frame with a
 * recording prompt, which keeps the text of the box for comparison. The full-disk test depends on
 * its order: mount, write the set-up, open it, enlarge it, and only then fill the disk.
 */
#include "core/doc/Prompt.h"
#include "core/doc/Scale.h"
#include "gui/app/MainFrame.h"
#include "gui/app/TerminalTemplate.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  // A file that cannot be opened reads as empty, so a set-up that had vanished would differ from
  // the bytes kept before the save.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Save and Save As that cannot write tell the user the file and the system's reason in the
// save-failed box, and leave what is on disk as it was.
class tst_SaveFailure : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(IsolateUserSettings()); }

  void saveOnFullDisk()
  {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const CTmpfsMount disk(dir.path(), 64);
    if (!disk.IsMounted())
      QSKIP(qPrintable(disk.WhyNot()));
    const QString strPath = dir.filePath(QStringLiteral("plant.rv3"));
    QVERIFY(WriteSetup(strPath));
    const QByteArray before = ReadAll(strPath);

    CRecordingPrompt prompt;
    CMainFrame frame(QStringList{}, &prompt);
    frame.show();
    CWevoDoc* pDoc = frame.GetTerminalTemplate().OpenDocumentFile(strPath);
    QVERIFY(pDoc);
    // A name of 20000 characters makes the new contents much larger than the stored file, so they
    // cannot fit in the space the old ones take.
    pDoc->GetScale(4)->m_strName = QString(20000, u'x');
    pDoc->SetModifiedFlag(true);
    QVERIFY(disk.Fill());

    frame.OnFileSave();
    QCOMPARE(prompt.m_texts,
             QStringList{"Failed to save document.\n\n" + strPath + ": No space left on device"});
    QCOMPARE(prompt.m_icons, QList<int>{PROMPT_ICON_WARNING});
    QCOMPARE(ReadAll(strPath), before);
    // The change is still unsaved, so the document has to stay marked as modified.
    QVERIFY(pDoc->IsModified());
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up, even one starting with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{".filler", "plant.rv3"}));
  }

  void saveAsOntoFifo()
  {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString strFifo = dir.filePath(QStringLiteral("pipe.rv3"));
    QCOMPARE(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);

    CRecordingPrompt prompt;
    CMainFrame frame(QStringList{}, &prompt);
    frame.show();
    CTerminalTemplate& documents = frame.GetTerminalTemplate();
    const QString strPath = dir.filePath(QStringLiteral("plant.rv3"));
    QVERIFY(WriteSetup(strPath));
    CWevoDoc* pDoc = documents.OpenDocumentFile(strPath);
    QVERIFY(pDoc);
    // Supplies the pipe as the chosen path, so that no file dialog is involved.
    documents.SetPathChooser([&strFifo](const QString&) { return strFifo; });

    QVERIFY(!documents.SaveDocumentAs(pDoc));
    QCOMPARE(prompt.m_texts, QStringList{"Failed to save document.\n\n" + strFifo + ": not a regular file"});
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(strFifo).constData(), &info), 0);
    // The pipe must still be a pipe: a save that wrote a new file and renamed it over the path
    // would have replaced it.
    QVERIFY(S_ISFIFO(info.st_mode));
    // The document keeps the file it came from.
    QCOMPARE(pDoc->GetPathName(), strPath);
  }
};

QTEST_MAIN(tst_SaveFailure)
#include "tst_savefailure.moc"
