// The 2048-counter sliding replay window.
#include "service/wg/engine/keypair.h"

#include <QTest>

// Feeds each row's counters in order to one fresh window and checks every verdict, so earlier
// counters decide the answer for later ones.
class TestReplayWindow : public QObject
{
    Q_OBJECT
private slots:
    void sequence_data();
    void sequence();
};

// Counters fed in order, with whether each is accepted.
void TestReplayWindow::sequence_data()
{
    QTest::addColumn<QList<quint64>>("counters");
    QTest::addColumn<QList<bool>>("accepted");
    QTest::newRow("in order, then a repeat")
        << QList<quint64>{0, 1, 2, 1} << QList<bool>{true, true, true, false};
    // 3000 - 953 = 2047 is still inside the window, 3000 - 952 = 2048 is just outside, and the
    // second 953 is a repeat.
    QTest::newRow("distance 2047 and 2048")
        << QList<quint64>{0, 3000, 953, 952, 953} << QList<bool>{true, true, true, false, false};
    QTest::newRow("big jump clears all") << QList<quint64>{5, 6, 10006, 8000, 8000, 7958, 7959}
                                         << QList<bool>{true, true, true, true, false, false, true};
    QTest::newRow("first message may be anywhere")
        << QList<quint64>{500, 499, 0} << QList<bool>{true, true, true};
    // 2048 and 2112 equal 0 and 64 modulo 2048, so marks left from those would refuse them; only
    // the second 2112 is a repeat.
    QTest::newRow("slide clears stale marks")
        << QList<quint64>{0, 64, 2048, 2048 + 64, 2112} << QList<bool>{true, true, true, true, false};
    QTest::newRow("wrap-around index reuse")
        << QList<quint64>{1, 2049, 1, 2} << QList<bool>{true, true, false, true};
    // Distances 2049 and 2047 at the largest 64-bit value, where adding to a counter would
    // overflow.
    QTest::newRow("top of the range") << QList<quint64>{~0ull - 1, ~0ull, ~0ull - 2049, ~0ull - 2047}
                                      << QList<bool>{true, true, false, true};
}

void TestReplayWindow::sequence()
{
    QFETCH(QList<quint64>, counters);
    QFETCH(QList<bool>, accepted);
    OrvoWg::ReplayWindow w;
    for (int i = 0; i < counters.size(); ++i)
        QVERIFY2(w.accept(counters[i]) == accepted[i], qPrintable(QString("counter %1").arg(counters[i])));
}

QTEST_GUILESS_MAIN(TestReplayWindow)
#include "test-replay-window.moc"
