// The benchmarks' median: the middle value for an odd count, the mean of the
// middle two for an even one, whatever the order, and the fallback for none.
#include "bench/bench-median.h"

#include <QList>
#include <QTest>

#include <vector>

class TestBenchMedian : public QObject
{
    Q_OBJECT
private slots:
    void median_data();
    void median();
    void emptyGivesTheFallback();
};

void TestBenchMedian::median_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("expected");
    QTest::newRow("one") << QList<double>{4.5} << 4.5;
    QTest::newRow("two: the mean") << QList<double>{9.7, 8.0} << 8.85;
    QTest::newRow("three, unsorted") << QList<double>{3, 1, 2} << 2.0;
    QTest::newRow("four, unsorted") << QList<double>{10, 1, 4, 2} << 3.0;
    QTest::newRow("five with equal values") << QList<double>{5, 5, 1, 9, 5} << 5.0;
    QTest::newRow("six") << QList<double>{6, 5, 4, 3, 2, 1} << 3.5;
}

void TestBenchMedian::median()
{
    QFETCH(QList<double>, values);
    QFETCH(double, expected);
    QCOMPARE(benchMedian(values), expected);
    QCOMPARE(benchMedian(std::vector<double>(values.begin(), values.end())), expected);
}

void TestBenchMedian::emptyGivesTheFallback()
{
    QCOMPARE(benchMedian(QList<double>{}), -1.0);
    QCOMPARE(benchMedian(std::vector<double>{}, 0), 0.0);
    // Whole numbers average to a fraction rather than rounding down.
    QCOMPARE(benchMedian(std::vector<int>{1, 2}), 1.5);
}

QTEST_GUILESS_MAIN(TestBenchMedian)
#include "test-bench-median.moc"
