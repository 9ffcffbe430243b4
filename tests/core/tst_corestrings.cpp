#include "CoreStrings.h"

#include <QTest>

class TestCoreStrings : public QObject
{
  Q_OBJECT

private slots:
  void knownIdsHoldTheirTexts()
  {
    QCOMPARE(CoreString(IDS_ERROR_INIT_PORT), QStringLiteral("Error initalizing serial port!"));
    QCOMPARE(CoreString(IDS_LEADER_UNKNOWN), QStringLiteral("The measurement leader [%i] is unknown."));
  }
  void unknownIdIsEmpty() { QVERIFY(CoreString(-1).isEmpty()); }
};

QTEST_GUILESS_MAIN(TestCoreStrings)
#include "tst_corestrings.moc"
