/*
 * Checks that CoreString maps an id to its exact text, placeholders such as %1 and %i included,
 * and that the ids tested here do not displace each other's texts.
 */
#include "core/CoreStrings.h"

#include <QTest>

class TestCoreStrings : public QObject
{
  Q_OBJECT

private slots:
  void knownIdsHoldTheirTexts()
  {
    QCOMPARE(CoreString(IDS_ERROR_INIT_PORT), QStringLiteral("Error initalizing serial port!"));
    QCOMPARE(CoreString(IDS_LEADER_UNKNOWN), QStringLiteral("The measurement leader [%i] is unknown."));
    // Ids added by different subsystems once collided, and the hash kept only one text.
    QCOMPARE(CoreString(IDS_NOT_REGULAR_FILE), QStringLiteral("not a regular file"));
    QCOMPARE(CoreString(IDS_OUTPUT_RECOVERED),
             QStringLiteral("Output %1 works again; kept records written: %2."));
    QCOMPARE(CoreString(IDS_OUTPUT_KEPT), QStringLiteral("Output %1: records kept for the next start: %2."));
  }
  // An id without a text gives an empty string, not some other entry's text.
  void unknownIdIsEmpty() { QVERIFY(CoreString(-1).isEmpty()); }
};

QTEST_GUILESS_MAIN(TestCoreStrings)
#include "tst_corestrings.moc"
