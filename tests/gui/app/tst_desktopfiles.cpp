#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString MIME_TYPE = QStringLiteral("application/x-wevo-document");
}

// The set-up files' type as the desktop learns it from the installed shared-mime-info package:
// by the ".rv3" name, and by the signature at the start of a file that has another name.
class tst_DesktopFiles : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase()
  {
    QVERIFY(m_data.isValid());
    QVERIFY(QDir(m_data.path()).mkpath(QStringLiteral("mime/packages")));
    QVERIFY(QFile::copy(QStringLiteral(WEVO_SOURCE_DIR "/res/desktop/wevo-mime.xml"),
                        m_data.filePath(QStringLiteral("mime/packages/wevo.xml"))));
    // Only the program's own package: the database is read the first time it is asked.
    qputenv("XDG_DATA_DIRS", m_data.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_data.filePath(QStringLiteral("home")).toLocal8Bit());
  }

  void setUpFileType_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("isSetUp");
    const QByteArray signature = QByteArray("\x0d"
                                            "RV3100-000001") +
                                 QByteArray(1714, '\0');
    QTest::newRow("by name") << "plant.rv3" << QByteArray("anything") << true;
    QTest::newRow("by signature") << "plant.bak" << signature << true;
    QTest::newRow("neither") << "plant.bak"
                             << QByteArray("\x0d"
                                           "RV3100-000002")
                             << false;
  }
  void setUpFileType()
  {
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(bool, isSetUp);
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file.fileName());
    QCOMPARE(type.name() == MIME_TYPE, isSetUp);
    if (isSetUp)
      QCOMPARE(type.comment(), QStringLiteral("Wevo Document"));
  }

private:
  QTemporaryDir m_data;
};

QTEST_GUILESS_MAIN(tst_DesktopFiles)
#include "tst_desktopfiles.moc"
