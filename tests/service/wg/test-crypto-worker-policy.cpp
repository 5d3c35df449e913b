// When the pump lends its batches to the crypto workers: only after several
// windows busy in a row, kept only when they carry clearly more, let go when
// the pump has time to spare, checked again with them off now and then, and
// tried ever more rarely while they keep failing to pay.
#include "service/wg/crypto-worker-policy.h"

#include <QTest>

namespace {

using Mode = CryptoWorkerState::Mode;

// Small numbers, so a scenario fits on a line.
CryptoWorkerTunables tunables()
{
    CryptoWorkerTunables t;
    t.engageBusy = 0.85;
    t.engageWindows = 2;
    t.releaseBusy = 0.4;
    t.releaseWindows = 2;
    t.trialWindows = 2;
    t.gainNeeded = 1.1;
    t.backoffWindows = 3;
    t.maxBackoffWindows = 8;
    t.recheckWindows = 4;
    return t;
}

QChar letter(Mode m)
{
    switch (m) {
    case Mode::Alone:
        return 'A';
    case Mode::Trial:
        return 'T';
    case Mode::Engaged:
        return 'E';
    case Mode::Recheck:
        return 'R';
    }
    return '?';
}

// "busy%:rate[:send share%] ..." one window each (share 50 % unless given),
// from the pump alone; the mode after each window.
QString run(const QString& script, CryptoWorkerState* last = nullptr)
{
    CryptoWorkerState s;
    QString modes;
    for (const QString& window : script.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = window.split(':');
        const double share = parts.size() > 2 ? parts.at(2).toDouble() / 100 : 0.5;
        const CryptoWorkerSample sample{parts.at(0).toDouble() / 100, parts.at(1).toDouble(), share};
        s = decideCryptoWorkers(s, sample, tunables());
        modes += letter(s.mode);
    }
    if (last) *last = s;
    return modes;
}

} // namespace

class TestCryptoWorkerPolicy : public QObject
{
    Q_OBJECT
private slots:
    void scenario_data();
    void scenario();
    void workersOnlyWhileTheyRun();
    void failedTrialsBackOffToTheCap();
    void quietReleaseLeavesNoWait();
};

void TestCryptoWorkerPolicy::scenario_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("modes");
    QTest::newRow("quiet tunnel") << "10:5 30:50 80:90 0:0 84:100 84:100"
                                  << "AAAAAA";
    QTest::newRow("busy windows not in a row") << "90:100 50:100 90:100 30:100 95:100"
                                               << "AAAAA";
    // The first trial window is skipped; the next two carry 120 against 100 alone.
    // Slow start: a trial against a rate that still climbs would credit the workers with the climb.
    QTest::newRow("a rising rate waits for the ramp to end") << "90:50 90:100 90:150 90:160 90:160 95:0"
                                                             << "AAAATT";
    QTest::newRow("busy pump, workers pay") << "90:100 90:100 95:10 95:120 95:120 95:120"
                                            << "ATTTEE";
    QTest::newRow("busy pump, workers do not pay") << "90:100 90:100 95:300 95:105 95:105 95:100"
                                                   << "ATTTAA";
    QTest::newRow("gain just past the line pays") << "90:100 90:100 95:0 95:111 95:111"
                                                  << "ATTTE";
    QTest::newRow("gain just short of it does not") << "90:100 90:100 95:0 95:109 95:109"
                                                    << "ATTTA";
    QTest::newRow("a trial ends on its rate, not on the pump's busy share")
        << "90:100 90:100 20:120 20:120 20:120"
        << "ATTTE";
    QTest::newRow("engaged, then the pump idles: released")
        << "90:100 90:100 95:120 95:120 95:120 30:10 95:120 30:10 30:10"
        << "ATTTEEEEA";
    // Engaged at 120; after four windows a recheck without them: 90 alone, they stay.
    QTest::newRow("recheck: the workers still pay")
        << "90:100 90:100 95:120 95:120 95:120 95:120 95:120 95:120 95:120 95:50 95:90 95:90 95:120"
        << "ATTTEEEERRREE";
    QTest::newRow("recheck: alone is as fast, back to the pump alone")
        << "90:100 90:100 95:120 95:120 95:120 95:120 95:120 95:120 95:120 95:50 95:115 95:115 95:115"
        << "ATTTEEEERRRAA";
    // Engaged on an upload; the download that follows is measured with them
    // for three windows, then checked without them, where it is as fast.
    QTest::newRow("a turn while engaged is judged afresh")
        << "90:100:90 90:100:90 95:120:90 95:120:90 95:120:90 95:300:10 95:300:10 95:300:10 95:300:10 "
           "95:50:10 "
           "95:300:10 95:300:10"
        << "ATTTEEEERRRA";
    QTest::newRow("a turn voids a trial") << "90:100:90 90:100:90 95:120:90 95:120:10 90:100:10 90:100:10"
                                          << "ATTAAT";
    // A trial on the upload fails; the download's busy spell is tried at once, not after the wait.
    QTest::newRow("a turn ends the wait after a failed trial")
        << "90:100:90 90:100:90 95:100:90 95:100:90 95:100:90 95:100:10 95:100:10"
        << "ATTTAAT";
    QTest::newRow("without a turn the wait holds")
        << "90:100:90 90:100:90 95:100:90 95:100:90 95:100:90 95:100:80 95:100:80"
        << "ATTTAAA";
}

void TestCryptoWorkerPolicy::scenario()
{
    QFETCH(QString, script);
    QFETCH(QString, modes);
    QCOMPARE(run(script), modes);
}

void TestCryptoWorkerPolicy::workersOnlyWhileTheyRun()
{
    CryptoWorkerState s;
    for (Mode m : {Mode::Alone, Mode::Trial, Mode::Engaged, Mode::Recheck}) {
        s.mode = m;
        QCOMPARE(s.workers(), m == Mode::Trial || m == Mode::Engaged);
    }
}

// A pump that stays busy with workers that never pay: the windows between
// trials grow 3, 6, 8, 8 (doubling, capped).
void TestCryptoWorkerPolicy::failedTrialsBackOffToTheCap()
{
    CryptoWorkerState s;
    QList<int> gaps;
    int sinceTrial = 0;
    for (int window = 0; window < 200 && gaps.size() < 4; ++window) {
        const Mode before = s.mode;
        s = decideCryptoWorkers(s, CryptoWorkerSample{0.95, 100}, tunables());
        if (s.mode == Mode::Alone) ++sinceTrial;
        if (before == Mode::Trial && s.mode == Mode::Alone) sinceTrial = 0;
        if (before == Mode::Alone && s.mode == Mode::Trial) {
            // The gap is the backoff, then the busy windows that start a trial (the last one is the trial's).
            if (window > 2) gaps << sinceTrial - (tunables().engageWindows - 1);
        }
    }
    QCOMPARE(gaps, (QList<int>{3, 6, 8, 8}));
}

// A trial that paid resets the wait: after a release for quiet the next
// busy spell is tried at once, and a later failure waits the first backoff.
void TestCryptoWorkerPolicy::quietReleaseLeavesNoWait()
{
    const QString paying = "90:100 90:100 95:0 95:200 95:200 ";
    const QString quiet = "30:1 30:1 ";
    const QString busyAgain = "90:100 90:100 ";
    const QString failing = "95:0 95:100 95:100 ";
    const QString waiting = "95:100 95:100 95:100 95:100 95:100";
    CryptoWorkerState s;
    QCOMPARE(run(paying + quiet + busyAgain + failing + waiting, &s),
             QString("ATTTE") + "EA" + "AT" + "TTA" + "AAAAT");
    QCOMPARE(s.nextBackoff, 6);
}

QTEST_GUILESS_MAIN(TestCryptoWorkerPolicy)
#include "test-crypto-worker-policy.moc"
