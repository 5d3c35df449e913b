// LogRing: capacity, the two line forms, the joined text and the copy sink
// under appends from several threads.
#include "service/core/log-ring.h"

#include <QDateTime>
#include <QTest>

#include <thread>
#include <vector>

// Feeds numbered lines to a LogRing and compares its joined text with a plain list kept beside it.
// A ring is built fresh for each data row, so rows can't affect one another. Where a copy sink is
// passed, the sink's own list is checked against the ring as well, once for the text it receives
// and once for its order when four threads append together.
class TestLogRing : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheLastLines_data();
    void keepsTheLastLines();
    void stamps_data();
    void stamps();
    void copySinkSeesRingOrder();
};

void TestLogRing::keepsTheLastLines_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("appended");
    QTest::newRow("empty") << 512 << 0;
    QTest::newRow("one") << 512 << 1;
    QTest::newRow("full") << 512 << 512;
    QTest::newRow("one over") << 512 << 513;
    QTest::newRow("smaller ring") << 500 << 700;
}

void TestLogRing::keepsTheLastLines()
{
    QFETCH(int, capacity);
    QFETCH(int, appended);
    LogRing ring(capacity);
    QStringList expected;
    for (int i = 1; i <= appended; ++i) {
        ring.append(QStringLiteral("line %1").arg(i));
        expected << QStringLiteral("line %1").arg(i);
    }
    expected = expected.mid(qMax(0, appended - capacity));
    QCOMPARE(ring.joined(), expected.join('\n'));
    ring.clear();
    QCOMPARE(ring.joined(), QString());
    ring.append(QStringLiteral("logs cleaned"));
    QCOMPARE(ring.joined(), QStringLiteral("logs cleaned"));
}

void TestLogRing::stamps_data()
{
    QTest::addColumn<LogRing::Stamp>("stamp");
    QTest::addColumn<QString>("format");
    QTest::newRow("date-time") << LogRing::Stamp::DateTime << "yyyy-MM-ddTHH:mm:ss";
    QTest::newRow("with milliseconds") << LogRing::Stamp::DateTimeMs << "yyyy-MM-ddTHH:mm:ss.zzz";
}

// The ring keeps the stamped line; the copy (the service log, which stamps
// its own lines) gets the text alone.
void TestLogRing::stamps()
{
    QFETCH(LogRing::Stamp, stamp);
    QFETCH(QString, format);
    QStringList copied;
    LogRing ring(LogRing::kDefaultCapacity, stamp, [&](const QString& text) { copied << text; });
    ring.append(QStringLiteral("a  b"));
    const QString line = ring.joined();
    QVERIFY2(QDateTime::fromString(line.section(' ', 0, 0), format).isValid(), qPrintable(line));
    // The stamp holds no blank, so everything after the first blank is the text; the two blanks in
    // "a  b" show that it isn't trimmed or squeezed.
    QCOMPARE(line.section(' ', 1), QStringLiteral("a  b"));
    QCOMPARE(copied, QStringList{QStringLiteral("a  b")});
}

void TestLogRing::copySinkSeesRingOrder()
{
    QStringList copied;
    // 4 threads times 1000 lines fill the ring exactly, so nothing is pushed out and both sides
    // can be compared whole. The list has no lock: the test relies on the ring calling the sink
    // for one line at a time.
    LogRing ring(4000, LogRing::Stamp::None, [&](const QString& line) { copied << line; });
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&ring, t] {
            for (int i = 0; i < 1000; ++i)
                ring.append(QStringLiteral("%1-%2").arg(t).arg(i));
        });
    for (std::thread& w : writers)
        w.join();
    QCOMPARE(copied.size(), 4000);
    QCOMPARE(copied.join('\n'), ring.joined());
}

QTEST_GUILESS_MAIN(TestLogRing)
#include "test-log-ring.moc"
