/*
 * Checks that the frame encoder writes one compact line and that the reader cuts a byte stream
 * back into lines however the writes were split. A table supplies chunks, a single reader takes
 * them in order so that it must carry an unfinished line from one call to the next, and the size
 * limit is tested on that carried part.
 */
#include "common/frame-reader.h"

#include <QJsonDocument>
#include <QTest>

using OrvoProto::FrameReader;

class TestFrameReader : public QObject
{
    Q_OBJECT
private slots:
    void encodeIsCompactLine();
    void splitting_data();
    void splitting();
    void overLimit();
};

void TestFrameReader::encodeIsCompactLine()
{
    const QByteArray frame = OrvoProto::encodeFrame({{"type", "status"}, {"n", 1}});
    QVERIFY(frame.endsWith('\n'));
    QCOMPARE(frame.count('\n'), 1);
    QVERIFY(!frame.contains(' '));
    QCOMPARE(QJsonDocument::fromJson(frame).object().value("type").toString(), QStringLiteral("status"));
}

// Chunks are fed one after the other; the frames are what all the calls returned.
void TestFrameReader::splitting_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");
    // Pins when a frame comes out, not only that it does: a reader that held back finished lines
    // until a later call would still match the joined list.
    QTest::addColumn<int>("framesAfterFirstChunk");

    QTest::newRow("two in one write")
        << QList<QByteArray>{"{\"a\":1}\n{\"b\":2}\n"} << QList<QByteArray>{"{\"a\":1}", "{\"b\":2}"} << 2;
    QTest::newRow("split over writes")
        << QList<QByteArray>{"{\"a\"", ":1}\n"} << QList<QByteArray>{"{\"a\":1}"} << 0;
    QTest::newRow("crlf and blanks") << QList<QByteArray>{"\r\n  \n{\"a\":1}\r\n\t\n"}
                                     << QList<QByteArray>{"{\"a\":1}"} << 1;
    QTest::newRow("newline first in next write")
        << QList<QByteArray>{"x", "\ny\n"} << QList<QByteArray>{"x", "y"} << 0;
    QTest::newRow("line over three writes")
        << QList<QByteArray>{"a", "b", "c\nd", "\n"} << QList<QByteArray>{"abc", "d"} << 0;
    // The first call returns x and keeps y; the second makes the kept part yz, which has no
    // newline and so never appears among the frames.
    QTest::newRow("rest waits") << QList<QByteArray>{"x\ny", "z"} << QList<QByteArray>{"x"} << 1;
}

void TestFrameReader::splitting()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(int, framesAfterFirstChunk);
    FrameReader reader;
    QList<QByteArray> got;
    for (int i = 0; i < chunks.size(); ++i) {
        const QList<QByteArray> now = reader.feed(chunks[i]);
        if (i == 0) QCOMPARE(now.size(), framesAfterFirstChunk);
        got += now;
    }
    QCOMPARE(got, frames);
}

void TestFrameReader::overLimit()
{
    FrameReader reader;
    // Exactly the limit is still allowed and one byte more is over it. The newline then releases
    // the long line as a normal frame, which empties the pending part and clears the state.
    reader.feed(QByteArray(FrameReader::kMaxPendingBytes, 'x'));
    QVERIFY(!reader.overLimit());
    reader.feed("x");
    QVERIFY(reader.overLimit());
    QCOMPARE(reader.feed("\n").size(), 1);
    QVERIFY(!reader.overLimit());
}

QTEST_GUILESS_MAIN(TestFrameReader)
#include "test-frame-reader.moc"
