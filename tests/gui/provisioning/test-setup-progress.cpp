// How progress lines move the set-up steps, the bar's targets and the clock.
#include "gui/provisioning/setup-progress.h"

#include <QtTest>

// Checks the plain functions behind the progress display: which step a run line leads to, how many
// steps a run has, how far the bar may go and how the clock is written. They are called directly,
// with no page or timer.
class TestSetupProgress : public QObject
{
    Q_OBJECT
private slots:
    void stepForLine_data();
    void stepForLine();
    void targetsAndClock();
};

void TestSetupProgress::stepForLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("removal");
    QTest::addColumn<int>("step");
    QTest::newRow("installing docker") << "[ORVO] installing Docker" << false << 1;
    QTest::newRow("docker ready") << "[ORVO] docker ready" << false << 2;
    QTest::newRow("building") << "[ORVO] building the OWG container" << false << 3;
    // Both this line and the closing "done" lead to the last step.
    QTest::newRow("up") << "[ORVO] OWG is up on udp/51820" << false << 4;
    QTest::newRow("done") << "[ORVO] done" << false << 4;
    // -1 means that the line moves nothing.
    QTest::newRow("other marker") << "[ORVO] checking the server" << false << -1;
    QTest::newRow("done without marker") << "done" << false << -1;
    // The same line means step 2 in an install; in a removal a marker other than "done" gives 1.
    QTest::newRow("removal, any marker") << "[ORVO] docker ready" << true << 1;
    QTest::newRow("removal done") << "[ORVO] done" << true << 2;
}

void TestSetupProgress::stepForLine()
{
    QFETCH(QString, line);
    QFETCH(bool, removal);
    QFETCH(int, step);
    QCOMPARE(SetupProgress::stepForLine(line, removal), step);
}

void TestSetupProgress::targetsAndClock()
{
    QCOMPARE(SetupProgress::installSteps(false).size(), 5);
    QCOMPARE(SetupProgress::installSteps(true).size(), 3);
    QCOMPARE(SetupProgress::progressTarget(0), 0.12);
    QCOMPARE(SetupProgress::progressTarget(3), 0.87);
    // The last target stays below 1, so reaching it does not fill the bar.
    QCOMPARE(SetupProgress::progressTarget(4), 0.9);
    QCOMPARE(SetupProgress::elapsedText(7000), QString("0:07"));
    QCOMPARE(SetupProgress::elapsedText(754000), QString("12:34"));
    // There is no hours part; the minutes run past 59.
    QCOMPARE(SetupProgress::elapsedText(3600000), QString("60:00"));
}

QTEST_GUILESS_MAIN(TestSetupProgress)
#include "test-setup-progress.moc"
