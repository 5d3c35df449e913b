// Maintenance actions over a recording executor: the commands sent, the toasts,
// the upgrade wait and its single reboot question, the refusals while connected.
#include "gui/provisioning/server-maintenance.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Holds every command with its callback, so a test answers them in any order.
struct FakeServer
{
    // Entry i here and entry i of `pending` belong to the same command, because both lists are
    // only appended to, in sending order.
    QStringList sent;
    QList<std::function<void(const QString&, bool)>> pending;

    ServerMaintenance::Exec exec()
    {
        // The lambda keeps a pointer to this FakeServer, so each test declares `server` before
        // `m`: locals are destroyed in reverse, and the lists outlive the object that calls them.
        return [this](const QString& command, std::function<void(const QString&, bool)> done) {
            sent << command;
            pending << done;
        };
    }
    // Runs the callback inside the call, so its effects can be checked on the next line. The entry
    // stays in the list, which keeps later indexes stable.
    void answer(int index, const QString& out, bool ok) { pending.at(index)(out, ok); }
};

} // namespace

// Each test builds its own FakeServer and ServerMaintenance, so no state passes between them.
// Polls are made by calling pollUpgradeOnce() directly, which keeps the tests free of real
// waiting.
class TestServerMaintenance : public QObject
{
    Q_OBJECT
private slots:
    void scanNamesTheServices_data();
    void scanNamesTheServices();
    void clearNeedsEveryStep_data();
    void clearNeedsEveryStep();
    void clearChainsWithAnd();
    void refusedWhileConnected();
    void overlappingPollsAskOnce();
    void waitEndsAfterTheLimit();
    void secondUpdateSendsNothing();
    void failedLaunchEndsTheWait();
};

void TestServerMaintenance::scanNamesTheServices_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("error");
    // The output lists xray first but the toast names OWG first: the order of names does not
    // follow the server's output.
    QTest::newRow("both") << "orvo-xray\norvo-awg\n" << true << "Found services: OWG, XRay" << false;
    QTest::newRow("xray only") << "orvo-xray\n" << true << "Found services: XRay" << false;
    QTest::newRow("none") << "nginx\n" << true << "No ORVO services found on the server" << false;
    QTest::newRow("failed") << "" << false << "Could not reach the server" << true;
}

void TestServerMaintenance::scanNamesTheServices()
{
    QFETCH(QString, out);
    QFETCH(bool, ok);
    QFETCH(QString, toast);
    QFETCH(bool, error);
    FakeServer server;
    ServerMaintenance m(server.exec(), [] { return false; });
    QSignalSpy toasts(&m, &ServerMaintenance::toast);
    m.scanServer();
    // The comparison with a one-element list also proves that nothing else was sent.
    QCOMPARE(server.sent, QStringList{ServerMaintenance::kScanCommand});
    server.answer(0, out, ok);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts[0][0].toString(), toast);
    // Argument 0 of the signal is the text, argument 2 the error flag.
    QCOMPARE(toasts[0][2].toBool(), error);
}

void TestServerMaintenance::clearNeedsEveryStep_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("toast");
    QTest::newRow("cleared") << "CLEARED\n" << true << "Server cleared";
    // Success needs both the marker and a good exit: this row lacks the first, the next lacks the
    // second.
    QTest::newRow("no marker") << "" << true << "Could not reach the server";
    QTest::newRow("failed") << "CLEARED\n" << false << "Could not reach the server";
}

void TestServerMaintenance::clearNeedsEveryStep()
{
    QFETCH(QString, out);
    QFETCH(bool, ok);
    QFETCH(QString, toast);
    FakeServer server;
    ServerMaintenance m(server.exec(), [] { return false; });
    QSignalSpy toasts(&m, &ServerMaintenance::toast);
    m.clearServer();
    server.answer(0, out, ok);
    QCOMPARE(toasts[0][0].toString(), toast);
}

// "CLEARED" is printed only when removing the containers and the folder worked.
void TestServerMaintenance::clearChainsWithAnd()
{
    const QString& c = ServerMaintenance::kClearCommand;
    // A semicolon may only close a brace group. "a; b; }" would fail with two semicolons against
    // one "; }", since a plain ";" lets the chain go on after a failed step.
    QVERIFY(!c.contains(';') || c.count(';') == c.count("; }"));
    QVERIFY(c.endsWith("&& rm -rf /opt/vpnbox/orvo && echo CLEARED"));
}

void TestServerMaintenance::refusedWhileConnected()
{
    FakeServer server;
    // The second argument reports whether a connection is active; here it always is.
    ServerMaintenance m(server.exec(), [] { return true; });
    QSignalSpy toasts(&m, &ServerMaintenance::toast);
    m.doReboot();
    m.clearServer();
    QVERIFY(server.sent.isEmpty());
    QCOMPARE(toasts[0][0].toString(), QString("Cannot reboot server during active connection"));
    QCOMPARE(toasts[1][0].toString(),
             QString("Cannot clear server from ORVO software during active connection"));
    // A refusal is shown as a plain notice, not as an error.
    QVERIFY(!toasts[0][2].toBool() && !toasts[1][2].toBool());
    // An update is not refused.
    m.updatePackages();
    QCOMPARE(server.sent, QStringList{ServerMaintenance::kUpgradeLaunchCommand});
}

void TestServerMaintenance::overlappingPollsAskOnce()
{
    FakeServer server;
    ServerMaintenance m(server.exec(), [] { return false; });
    QSignalSpy question(&m, &ServerMaintenance::rebootQuestion);
    m.updatePackages();
    server.answer(0, "LAUNCHED\n", true);
    m.pollUpgradeOnce();
    m.pollUpgradeOnce();
    m.pollUpgradeOnce();
    // All three polls are out before any is answered, so their replies arrive as overlapping ones.
    // Index 0 is the launch, hence polls 1 to 3.
    QCOMPARE(server.sent.count(ServerMaintenance::kUpgradePollCommand), 3);
    server.answer(1, "RUNNING\n", true);
    server.answer(2, "1\n", true); // a non-zero status still ends the wait
    // This reply comes after the wait has ended and must not raise a second question.
    server.answer(3, "0\n", true);
    QCOMPARE(question.size(), 1);
    QVERIFY(!m.upgradeInProgress());
}

void TestServerMaintenance::waitEndsAfterTheLimit()
{
    FakeServer server;
    ServerMaintenance m(server.exec(), [] { return false; });
    QSignalSpy toasts(&m, &ServerMaintenance::toast);
    QSignalSpy question(&m, &ServerMaintenance::rebootQuestion);
    m.updatePackages();
    server.answer(0, "LAUNCHED\n", true);
    for (int i = 1; i <= 80; ++i) {
        m.pollUpgradeOnce();
        // Mixes the replies that must not end the wait: poll 1 is running, poll 2 is empty, poll 3
        // fails although it says RUNNING.
        server.answer(i, i % 2 ? "RUNNING" : "", i % 3 != 0);
    }
    QVERIFY(toasts.isEmpty());
    QVERIFY(m.upgradeInProgress());
    m.pollUpgradeOnce();
    // Poll 81 is the first past the limit of 80; it ends the wait with a toast and no reboot
    // question.
    server.answer(81, "RUNNING", true);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts[0][0].toString(), QString("The update is taking longer than expected"));
    QVERIFY(!m.upgradeInProgress());
    QVERIFY(question.isEmpty());
}

void TestServerMaintenance::secondUpdateSendsNothing()
{
    FakeServer server;
    ServerMaintenance m(server.exec(), [] { return false; });
    m.updatePackages();
    // Repeated before the launch is answered, then again after it: the wait counts from the first
    // call, not from "LAUNCHED".
    m.updatePackages();
    server.answer(0, "LAUNCHED\n", true);
    m.updatePackages();
    QCOMPARE(server.sent.size(), 1);
}

void TestServerMaintenance::failedLaunchEndsTheWait()
{
    FakeServer server;
    ServerMaintenance m(server.exec(), [] { return false; });
    QSignalSpy toasts(&m, &ServerMaintenance::toast);
    m.updatePackages();
    server.answer(0, "", false);
    QVERIFY(!m.upgradeInProgress());
    QCOMPARE(toasts[0][0].toString(), QString("Could not reach the server"));
    m.updatePackages();
    // The second launch goes out, so the failure really released the guard against a repeated
    // update.
    QCOMPARE(server.sent.size(), 2);
}

// Runs on QCoreApplication, so no display is needed. The moc include below is required because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestServerMaintenance)
#include "test-server-maintenance.moc"
