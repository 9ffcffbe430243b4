// A line request: its identity, and how the worker's decoding reaches the record.
#include "core/doc/Scale.h"
#include "core/line/LineCompletionEvent.h"
#include "core/line/LineRequest.h"

#include <QTest>

// Builds requests by hand, with no port, worker or event loop, and follows them from reply text to
// record. A reply put into m_strReply is decoded by DecodeReply inside the request, and the CScale
// it points to changes when ApplyToScale runs afterwards. That split lets a worker decode while
// the receiver alone writes to the record. The last test wraps a request in its completion event
// and takes it out again.
class TestIndicatorLineRequest : public QObject
{
  Q_OBJECT

private slots:
  void equalityCountsAddressAndType();
  void copyKeepsEverything();
  void handOverToTheRecord_data();
  void handOverToTheRecord();
  void eventOwnsItsRequest();
};

void TestIndicatorLineRequest::equalityCountsAddressAndType()
{
  CScale scale;
  const CLineRequest status(LINE_REQ_STATUS, 5, "?S", true, &scale);
  // Command, raw flag and record all differ here and the two are still equal; a change of type or
  // of address alone, as in the next two checks, makes them unequal.
  QVERIFY(status == CLineRequest(LINE_REQ_STATUS, 5, "other", false, nullptr));
  QVERIFY(!(status == CLineRequest(LINE_REQ_LIMITS, 5, "?S", true, &scale)));
  QVERIFY(!(status == CLineRequest(LINE_REQ_STATUS, 6, "?S", true, &scale)));
  QCOMPARE(status.GetNotifyId(), 1091);
}

void TestIndicatorLineRequest::copyKeepsEverything()
{
  CScale scale;
  CLineRequest request(LINE_REQ_STATUS, 9, "?S", true, &scale);
  // The literal is split because a hex escape takes in every hex digit that follows: "\x0109"
  // would be read as one escape.
  request.m_strFrame = "\x01"
                       "09?S";
  request.m_strReply = "7FFFFFFFFFFF03001500";
  request.DecodeReply(true);
  const CLineRequest copy = request;
  QCOMPARE(copy.m_pScale, &scale);
  QCOMPARE(copy.m_nAddress, 9);
  QCOMPARE(copy.m_strCommand, QByteArray("?S"));
  QCOMPARE(copy.m_strFrame, request.m_strFrame);
  QCOMPARE(copy.m_strReply, request.m_strReply);
  QCOMPARE(copy.m_bRawReply, 1);
  QCOMPARE(copy.m_nType, LINE_REQ_STATUS);
  QCOMPARE(copy.GetCommErrorUpdate(), 0);
  QCOMPARE(copy.GetDecoded().m_strDisplay, request.GetDecoded().m_strDisplay);
}

void TestIndicatorLineRequest::handOverToTheRecord_data()
{
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("readSucceeded");
  QTest::addColumn<QByteArray>("reply");
  // 1 sets the record's flag, 0 clears it and -1 leaves it as it was.
  QTest::addColumn<int>("commError");
  QTest::addColumn<bool>("statusChanges");
  QTest::addColumn<bool>("limitsChange");

  const QByteArray status("7FFFFFFFFFFF03001500\r\n");
  const QByteArray limits("000, 0012.5, 0015.0, 0000.0,K");
  QTest::newRow("status decodes") << LINE_REQ_STATUS << true << status << 0 << true << false;
  QTest::newRow("status of wrong length") << LINE_REQ_STATUS << true << status.mid(1) << 1 << false << false;
  QTest::newRow("limits decode") << LINE_REQ_LIMITS << true << limits << 0 << false << true;
  // Replacing 000 by 001 spoils the prefix alone, so the row expects two effects at once: the
  // error flag is set and the new limits are taken over.
  QTest::newRow("limits with a wrong prefix are still applied")
      << LINE_REQ_LIMITS << true << QByteArray("001").append(limits.mid(3)) << 1 << false << true;
  // The first 20 characters end after the second limit, "000, 0012.5, 0015.0,", yet neither limit
  // may be applied.
  QTest::newRow("limits of wrong length")
      << LINE_REQ_LIMITS << true << limits.left(20) << 1 << false << false;
  QTest::newRow("failed limits read") << LINE_REQ_LIMITS << false << QByteArray() << 1 << false << false;
  QTest::newRow("failed set-limits read")
      << LINE_REQ_SET_LIMITS << false << QByteArray() << 1 << false << false;
  QTest::newRow("answered set-limits leaves the flag")
      << LINE_REQ_SET_LIMITS << true << limits << -1 << false << false;
  QTest::newRow("printout leaves the flag")
      << LINE_REQ_PRINTOUT << true << QByteArray() << -1 << false << false;
}

void TestIndicatorLineRequest::handOverToTheRecord()
{
  QFETCH(int, type);
  QFETCH(bool, readSucceeded);
  QFETCH(QByteArray, reply);
  QFETCH(int, commError);
  QFETCH(bool, statusChanges);
  QFETCH(bool, limitsChange);

  CScale scale;
  scale.m_strDisplay = QStringLiteral("old");
  scale.m_bCommError = 7; // neither 0 nor 1, so that leaving it alone shows
  scale.m_nLimitDecimals = 3;
  CLineRequest request(type, 5, "cmd", false, &scale);
  request.m_strReply = reply;
  request.DecodeReply(readSucceeded);
  QCOMPARE(request.GetCommErrorUpdate(), commError);
  // Decoding never touches the record; applying does.
  QCOMPARE(scale.m_strDisplay, QStringLiteral("old"));
  QCOMPARE(scale.m_bCommError, 7);

  request.ApplyToScale();
  // With -1 the 7 from above must survive; 0 and 1 replace it.
  QCOMPARE(scale.m_bCommError, commError < 0 ? 7 : commError);
  if (statusChanges) {
    QCOMPARE(scale.m_strDisplay, QStringLiteral("          0"));
    QVERIFY(scale.m_bNet != 0);
    QVERIFY(scale.m_bUnder != 0 && scale.m_bOver2 != 0);
  } else {
    QCOMPARE(scale.m_strDisplay, QStringLiteral("old"));
    QCOMPARE(scale.m_bNet, 0);
  }
  if (limitsChange) {
    QCOMPARE(scale.m_under.m_dValue, 12.5);
    QCOMPARE(scale.m_over.m_dValue, 15.0);
    // " 0012.5" has one digit after the point, so the decimals go from 3 to 1.
    QCOMPARE(scale.m_nLimitDecimals, 1);
  } else {
    QVERIFY(!scale.m_under.m_bValid);
    QCOMPARE(scale.m_nLimitDecimals, 3);
  }
}

void TestIndicatorLineRequest::eventOwnsItsRequest()
{
  auto pRequest = std::make_unique<CLineRequest>(LINE_REQ_LISTEN, 0, QByteArray(), false, nullptr);
  // Kept because pRequest is null after the move; comparing addresses shows that the same object
  // comes back, not a copy.
  CLineRequest* pRaw = pRequest.get();
  CLineCompletionEvent event(std::move(pRequest));
  QCOMPARE(event.type(), CLineCompletionEvent::EventType());
  QCOMPARE(event.GetNotifyId(), 1094);
  QCOMPARE(event.GetRequest(), pRaw);
  // Taking passes ownership to the caller and leaves the event empty: it then answers with a null
  // request and id 0.
  const std::unique_ptr<CLineRequest> pTaken = event.TakeRequest();
  QCOMPARE(pTaken.get(), pRaw);
  QCOMPARE(event.GetRequest(), nullptr);
  QCOMPARE(event.GetNotifyId(), 0);
}

QTEST_GUILESS_MAIN(TestIndicatorLineRequest)
#include "tst_indicatorlinerequest.moc"
