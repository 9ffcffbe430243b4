/*
 * Checks that saving over an existing path replaces the file completely or leaves it as it was. A
 * first save gives the old content, a later one is made to fail through a simulated full disk, a
 * really full file system or a target of the wrong kind, and then the reason, the bytes and the
 * folder listing are compared. The last test covers the successful case, where the rights and a
 * symbolic link have to survive the replacement.
 */
#include "core/doc/DurableFile.h"
#include "core/doc/Scale.h"
#include "core/doc/WevoDoc.h"
#include "tests/core/doc/PrivateSettings.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

QByteArray ReadAll(const QString& strPath)
{
  QFile file(strPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in a folder, the hidden temporary files included.
QStringList FolderEntries(const QString& strFolder)
{
  // QDir::System is needed for FIFOs and device nodes to be listed. Sorting by name fixes the
  // order for the list comparisons.
  return QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                   QDir::Name);
}

// A disk that takes nRoom bytes and then refuses the rest as full, as write(2) does: a short write
// first, then ENOSPC.
class CFullDiskFile : public CDurableFile
{
public:
  CFullDiskFile(const QString& strPath, qint64 nRoom) : CDurableFile(strPath), m_nRoom(nRoom) {}

protected:
  qint64 WriteToFile(int nFd, const char* pData, qint64 nBytes) override
  {
    // The caller takes the reason from errno, as after a real write(), so it has to be set before
    // returning -1.
    if (m_nRoom == 0) {
      errno = ENOSPC;
      return -1;
    }
    // The bytes that fit are really written. With room for 5, the first call writes 5 and returns
    // a short count, and the next one fails.
    const qint64 nWritten = CDurableFile::WriteToFile(nFd, pData, std::min(nBytes, m_nRoom));
    // A failed real write returns -1 and must not add to the room. The count never exceeds the
    // room, so m_nRoom stops at 0.
    if (nWritten > 0)
      m_nRoom -= nWritten;
    return nWritten;
  }

private:
  qint64 m_nRoom;
};

} // namespace

// A set-up is replaced whole or not at all: whatever fails on the way, the file on disk is the
// one that was there, no temporary file stays behind, and the reason is the system's.
class tst_DurableFile : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase() { QVERIFY(m_settings.IsValid()); }
  void fullDiskKeepsTheOldFile_data();
  void fullDiskKeepsTheOldFile();
  void fullFileSystemKeepsTheOldFile();
  void refusesTargetThatIsNoFile_data();
  void refusesTargetThatIsNoFile();
  void keepsRightsAndLinks();

private:
  CPrivateSettings m_settings;
};

void tst_DurableFile::fullDiskKeepsTheOldFile_data()
{
  QTest::addColumn<qint64>("nRoom");
  QTest::addColumn<int>("nNameBytes"); // length of every scale's name, to make the set-up large

  // With names of 10 characters the set-up takes 1728 + 99 * 10 = 2718 bytes, so room for 0, 5 or
  // 1000 is too little. Names of 5000 make about 495000 bytes against 100000.
  QTest::newRow("no room at all") << qint64(0) << 10;
  QTest::newRow("full inside the header") << qint64(5) << 10;
  QTest::newRow("full at the last piece") << qint64(1000) << 10;
  // Larger than the writer's buffer: the failure comes while the document is still writing.
  QTest::newRow("full while writing") << qint64(100000) << 5000;
}

void tst_DurableFile::fullDiskKeepsTheOldFile()
{
  QFETCH(qint64, nRoom);
  QFETCH(int, nNameBytes);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strPath = dir.filePath(QStringLiteral("plant.rv3"));
  CWevoDoc doc(QStringList{});
  doc.GetScale(3)->m_strName = QStringLiteral("Old");
  QVERIFY(doc.OnSaveDocument(strPath));
  const QByteArray before = ReadAll(strPath);

  for (int nAddress = DOC_FIRST_ADDRESS; nAddress <= DOC_LAST_ADDRESS; ++nAddress)
    doc.GetScale(nAddress)->m_strName = QString(nNameBytes, u'n');
  doc.SetModifiedFlag(true);
  // Passing the file in runs the normal save code against the simulated disk.
  CFullDiskFile file(strPath, nRoom);
  QVERIFY(!doc.SaveDocument(file));
  QCOMPARE(doc.GetSaveError(), QStringLiteral("No space left on device"));
  QCOMPARE(ReadAll(strPath), before);
  QCOMPARE(FolderEntries(dir.path()), QStringList{"plant.rv3"});
  QVERIFY(doc.IsModified());
}

void tst_DurableFile::fullFileSystemKeepsTheOldFile()
{
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // Declared after dir, so it is destroyed first and the folder is no longer a mount point when
  // dir removes it.
  const CTmpfsMount disk(dir.path(), 64);
  // Mounting depends on the rights of the test run, so the test is skipped with the reason where
  // it is not possible.
  if (!disk.IsMounted())
    QSKIP(qPrintable(disk.WhyNot()));
  const QString strPath = dir.filePath(QStringLiteral("plant.rv3"));
  CWevoDoc doc(QStringList{});
  doc.GetScale(3)->m_strName = QStringLiteral("Old");
  QVERIFY(doc.OnSaveDocument(strPath));
  const QByteArray before = ReadAll(strPath);
  // Uses up the remaining space with the file .filler, which is why that name appears in the
  // listing below.
  QVERIFY(disk.Fill());

  doc.GetScale(3)->m_strName = QString(20000, u'n');
  QVERIFY(!doc.OnSaveDocument(strPath));
  QCOMPARE(doc.GetSaveError(), QStringLiteral("No space left on device"));
  QCOMPARE(ReadAll(strPath), before);
  QCOMPARE(FolderEntries(dir.path()), (QStringList{".filler", "plant.rv3"}));

  // Once there is room again the same save goes through.
  QVERIFY(QFile::remove(dir.filePath(QStringLiteral(".filler"))));
  // The document kept its changes through the failed save, so saving again is enough.
  QVERIFY(doc.OnSaveDocument(strPath));
  QVERIFY(ReadAll(strPath).contains(QByteArray(20000, 'n')));
  QCOMPARE(FolderEntries(dir.path()), QStringList{"plant.rv3"});
}

void tst_DurableFile::refusesTargetThatIsNoFile_data()
{
  QTest::addColumn<int>("nKind"); // S_IFIFO, S_IFCHR or S_IFDIR
  QTest::newRow("FIFO") << int(S_IFIFO);
  QTest::newRow("device node") << int(S_IFCHR);
  QTest::newRow("folder") << int(S_IFDIR);
}

void tst_DurableFile::refusesTargetThatIsNoFile()
{
  QFETCH(int, nKind);

  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strPath = dir.filePath(QStringLiteral("target.rv3"));
  const QByteArray path = QFile::encodeName(strPath);
  // mknod() makes the FIFO and the device node, but a folder needs mkdir().
  if (nKind == S_IFDIR) {
    QVERIFY(QDir().mkdir(strPath));
  } else if (::mknod(path.constData(), static_cast<mode_t>(nKind) | 0600, makedev(1, 3)) != 0) {
    // Device nodes need root (CAP_MKNOD).
    QSKIP(qPrintable(QStringLiteral("cannot make the node: %1").arg(qt_error_string(errno))));
  }

  CWevoDoc doc(QStringList{});
  QVERIFY(!doc.OnSaveDocument(strPath));
  QCOMPARE(doc.GetSaveError(), QStringLiteral("not a regular file"));
  struct stat info = {};
  QCOMPARE(::stat(path.constData(), &info), 0);
  // The node must still be of its original kind; a save that renamed a new file over it would
  // leave a regular file here.
  QCOMPARE(int(info.st_mode & S_IFMT), nKind);
  QCOMPARE(FolderEntries(dir.path()), QStringList{"target.rv3"});
}

void tst_DurableFile::keepsRightsAndLinks()
{
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString strReal = dir.filePath(QStringLiteral("real.rv3"));
  const QString strLink = dir.filePath(QStringLiteral("link.rv3"));
  CWevoDoc doc(QStringList{});
  QVERIFY(doc.OnSaveDocument(strReal));
  // Sets rights that a newly created file would not normally have, so that keeping them can be
  // told from creating them afresh.
  QVERIFY(QFile::setPermissions(strReal, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  QVERIFY(QFile::link(strReal, strLink));

  doc.GetScale(3)->m_strName = QStringLiteral("Through the link");
  // Saving through the link must replace the file it points to. Replacing the link itself would
  // leave real.rv3 with the old content.
  QVERIFY(doc.OnSaveDocument(strLink));
  QVERIFY(QFileInfo(strLink).isSymLink());
  QVERIFY(ReadAll(strReal).contains("Through the link"));
  // Qt also reports the rights of the current user, so ReadUser and WriteUser appear although only
  // owner and group rights were set.
  QCOMPARE(QFile::permissions(strReal),
           QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
  QCOMPARE(FolderEntries(dir.path()), (QStringList{"link.rv3", "real.rv3"}));
}

QTEST_GUILESS_MAIN(tst_DurableFile)
#include "tst_durablefile.moc"
