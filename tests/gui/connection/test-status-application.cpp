// Status application: the displayed state's priority and its clock, the
// uptime text, what one status means for the tray, the traffic of one
// connection, the watchdog's verdicts, and the controller's notifications
// and forced downs.
#include "gui/base/interface-state.h"
#include "gui/base/settings-keys.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/connection-display.h"
#include "gui/connection/status-tracker.h"
#include "gui/connection/status-view.h"
#include "gui/connection/status-watchdog.h"
#include "tests/gui/connection/controller-fakes.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace OrvoTest;

// Runs the status path from its small parts up to the controller. The first tests drive
// ConnectionDisplay, StatusTracker, statusView and StatusWatchdog directly, with times passed in
// or events spelled out, so they never wait. The last two build a ConnectionController over fakes
// and feed it statuses and watchdog ticks, then read the signals, the InterfaceState and the
// fakes. These two share the QSettings store, so each run clears it first.
class TestStatusApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void homeState_data();
    void homeState();
    void connectedClock();
    void uptime_data();
    void uptime();
    void statusMeaning_data();
    void statusMeaning();
    void trafficOfOneConnection();
    void serviceStampedTunnel_data();
    void serviceStampedTunnel();
    void watchdog_data();
    void watchdog();
    void notifications_data();
    void notifications();
    void forcedDown_data();
    void forcedDown();

private:
    // A member, so that the folder lasts through all the tests; its destructor removes it.
    QTemporaryDir root;
};

void TestStatusApplication::initTestCase()
{
    // A failure here ends the run before any test, so no test goes on without its private folders.
    QVERIFY(root.isValid());
    isolateFolders(root);
    isolateUserFolders(root);
    // A QSettings built without arguments finds its store by these two names, so they must be set
    // before notifications() and forcedDown() create one.
    QCoreApplication::setOrganizationName(OrvoSettings::kOrganizationName);
    QCoreApplication::setApplicationName(OrvoSettings::kApplicationName);
}

void TestStatusApplication::homeState_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("connecting");
    QTest::addColumn<bool>("disconnecting");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("word");
    QTest::newRow("idle") << false << false << false << int(ConnectionDisplay::Disconnected)
                          << "Disconnected";
    QTest::newRow("connecting") << false << true << false << int(ConnectionDisplay::Connecting)
                                << "Connecting…";
    // Disconnecting wins over connecting when both flags are set.
    QTest::newRow("disconnect mark over connecting")
        << false << true << true << int(ConnectionDisplay::Disconnecting) << "Disconnecting…";
    QTest::newRow("disconnect mark") << false << false << true << int(ConnectionDisplay::Disconnecting)
                                     << "Disconnecting…";
    // Connected wins over the disconnect mark, so the word changes only once the tunnel is really
    // reported down. The full order is connected, disconnecting, connecting, disconnected.
    QTest::newRow("connected over the mark")
        << true << false << true << int(ConnectionDisplay::Connected) << "Connected";
    QTest::newRow("connected") << true << true << false << int(ConnectionDisplay::Connected) << "Connected";
}

void TestStatusApplication::homeState()
{
    QFETCH(bool, connected);
    QFETCH(bool, connecting);
    QFETCH(bool, disconnecting);
    QFETCH(int, state);
    QFETCH(QString, word);
    ConnectionDisplay display;
    // style() both returns the state and stores it, which the next line reads back. The time
    // passed matters only to the clock, which connectedClock() covers.
    QCOMPARE(display.style(connected, connecting, disconnecting, QDateTime::currentDateTime()), state);
    QCOMPARE(display.state(), state);
    QCOMPARE(stateWord(state), word);
}

void TestStatusApplication::connectedClock()
{
    const QDateTime t0(QDate(2024, 5, 1), QTime(12, 0));
    ConnectionDisplay display;
    QCOMPARE(display.uptimeAt(t0), "00:00:00");
    display.style(true, false, false, t0);
    display.style(true, false, false, t0.addSecs(30)); // a second connected status keeps the start
    QCOMPARE(display.connectedSince(), t0);
    // 75 seconds counted from t0; had the second connected status restarted the clock, this would
    // read 00:00:45.
    QCOMPARE(display.uptimeAt(t0.addSecs(75)), "00:01:15");
    display.style(false, true, false, t0.addSecs(80)); // connecting keeps it too
    display.style(false, false, true, t0.addSecs(85));
    QCOMPARE(display.connectedSince(), t0);
    // With all three flags off the start is cleared, unlike in the connecting and disconnecting
    // states before it.
    display.style(false, false, false, t0.addSecs(90));
    QVERIFY(!display.connectedSince().isValid());
    QCOMPARE(display.uptimeAt(t0.addSecs(95)), "00:00:00");
    // A later connection takes its own time as the start, not the earlier t0.
    display.style(true, false, false, t0.addSecs(100));
    QCOMPARE(display.connectedSince(), t0.addSecs(100));
}

void TestStatusApplication::uptime_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("seconds") << qint64(59) << "00:00:59";
    QTest::newRow("an hour and a bit") << qint64(3661) << "01:01:01";
    // 97509 seconds: the hours run on past 24 instead of wrapping to 03 or turning into days.
    QTest::newRow("hours past a day") << qint64(27 * 3600 + 5 * 60 + 9) << "27:05:09";
    // Two digits are the least width for hours, not a limit.
    QTest::newRow("three digits of hours") << qint64(100 * 3600) << "100:00:00";
    // A negative span, as when the system clock is set back, is shown as zero.
    QTest::newRow("clock went back") << qint64(-5) << "00:00:00";
}

void TestStatusApplication::uptime()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(uptimeText(seconds), text);
}

void TestStatusApplication::statusMeaning_data()
{
    QTest::addColumn<QJsonObject>("status");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("connecting");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("no keys") << QJsonObject() << false << false << "ORVO — disconnected";
    // Handshaking sets the connecting flag, but the tooltip knows only connected and disconnected
    // and stays with the latter.
    QTest::newRow("handshaking") << QJsonObject{{"connected", false},
                                                {"state", "handshaking"},
                                                {"backend", "xray"}}
                                 << false << true << "ORVO — disconnected";
    QTest::newRow("awg reads OWG") << QJsonObject{{"connected", true},
                                                  {"backend", "awg"},
                                                  {"server", "192.0.2.1"}}
                                   << true << false << "ORVO — connected (OWG • 192.0.2.1)";
    // A backend name that is not recognised still gets a label, the same as awg.
    QTest::newRow("unknown backend reads OWG")
        << QJsonObject{{"connected", true}, {"backend", "stub"}, {"server", "h"}} << true << false
        << "ORVO — connected (OWG • h)";
    // Without a server key the tooltip puts three dots in its place.
    QTest::newRow("no server") << QJsonObject{{"connected", true}, {"backend", "openvpn"}} << true << false
                               << "ORVO — connected (OpenVPN • ...)";
    QTest::newRow("xray") << QJsonObject{{"connected", true}, {"backend", "xray"}, {"server", "s"}} << true
                          << false << "ORVO — connected (Xray • s)";
    QTest::newRow("wireguard") << QJsonObject{{"connected", true}, {"backend", "wireguard"}, {"server", "s"}}
                               << true << false << "ORVO — connected (WireGuard • s)";
    QTest::newRow("ipsec") << QJsonObject{{"connected", true}, {"backend", "ipsec"}, {"server", "s"}} << true
                           << false << "ORVO — connected (IPsec • s)";
    // Only a JSON boolean counts; the text "true" is not converted.
    QTest::newRow("connected as text is not connected")
        << QJsonObject{{"connected", "true"}} << false << false << "ORVO — disconnected";
}

void TestStatusApplication::statusMeaning()
{
    QFETCH(QJsonObject, status);
    QFETCH(bool, connected);
    QFETCH(bool, connecting);
    QFETCH(QString, tooltip);
    const StatusView view = statusView(status);
    QCOMPARE(view.connected, connected);
    QCOMPARE(view.connecting, connecting);
    QCOMPARE(view.trayTooltip, tooltip);
    // Both buttons follow the connected flag alone, so in the handshaking row connect stays
    // enabled and disconnect stays disabled.
    QCOMPARE(view.connectEnabled(), !connected);
    QCOMPARE(view.disconnectEnabled(), connected);
}

void TestStatusApplication::trafficOfOneConnection()
{
    const QDateTime t0(QDate(2024, 5, 1), QTime(12, 0));
    StatusTracker tracker;
    ConnectionDisplay display;
    // The order matters: the tracker takes the status, the display then sets or keeps the start of
    // the connection, and sampleTraffic() gets that start to tell one connection from the next.
    const auto apply = [&](double rx, double tx, const QDateTime& at) {
        tracker.apply(QJsonObject{{"connected", true}, {"rxBytes", rx}, {"txBytes", tx}}, at);
        display.style(true, false, false, at);
        tracker.sampleTraffic(display.connectedSince());
    };
    apply(5000, 700, t0);
    QCOMPARE(tracker.rxDelta(), 0.0); // the first status of a connection shows nothing moved
    QCOMPARE(tracker.txDelta(), 0.0);
    QCOMPARE(tracker.tunnelUpSince(), t0);
    apply(6500, 900, t0.addSecs(1));
    // Measured from the first status of the connection: 6500 - 5000 received and, below, 900 - 700
    // sent.
    QCOMPARE(tracker.rxDelta(), 1500.0);
    QCOMPARE(tracker.txDelta(), 200.0);
    QCOMPARE(tracker.tunnelUpSince(), t0);
    // Against the base of 5000 this would be -4900.
    apply(100, 900, t0.addSecs(2)); // counters that went back show zero, not a negative figure
    QCOMPARE(tracker.rxDelta(), 0.0);

    tracker.apply(downStatus(), t0.addSecs(3));
    display.style(false, false, false, t0.addSecs(3));
    QVERIFY(!tracker.hasTraffic());
    // Against the old base of 5000 this would show 4000; the down status in between made the
    // tracker drop it.
    apply(9000, 9000, t0.addSecs(10)); // a new connection takes new bases
    QCOMPARE(tracker.rxDelta(), 0.0);
    QCOMPARE(tracker.tunnelUpSince(), t0.addSecs(10));
}

void TestStatusApplication::serviceStampedTunnel_data()
{
    QTest::addColumn<qint64>("ageMs"); // of the service's stamp; negative: ahead of this clock
    QTest::addColumn<QString>("uptime");
    // 3723 seconds are 3600 + 2 * 60 + 3, hence 01:02:03.
    QTest::newRow("up for an hour") << qint64(3723000) << "01:02:03";
    QTest::newRow("stamp ahead of this clock") << qint64(-5000) << "00:00:00";
}

// A service that says since when its tunnel is up gives the uptime and the
// counters as they stand, also to a window that never saw the tunnel come up.
void TestStatusApplication::serviceStampedTunnel()
{
    QFETCH(qint64, ageMs);
    QFETCH(QString, uptime);
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    // Subtracting the age puts the stamp in the past; the negative age of the second row puts it
    // five seconds after now.
    const QDateTime stamp = now.addMSecs(-ageMs);
    StatusTracker tracker;
    ConnectionDisplay display;
    const auto apply = [&](double rx, const QDateTime& at) {
        // JSON numbers are doubles; a present-day count of milliseconds is far below 2^53, so the
        // stamp survives the conversion exactly.
        tracker.apply(QJsonObject{{"connected", true},
                                  {"upSince", double(stamp.toMSecsSinceEpoch())},
                                  {"rxBytes", rx},
                                  {"txBytes", 1200}},
                      at);
        display.style(true, false, false, at);
        // Must follow style(), which would otherwise leave the time of this status as the start,
        // and must precede sampleTraffic(), which is handed the start.
        display.startAt(tracker.serviceUpSince());
        tracker.sampleTraffic(display.connectedSince());
    };
    apply(31488, now);
    // The very first status shows the full counter, where an unstamped tunnel in
    // trafficOfOneConnection() shows 0.
    QCOMPARE(tracker.rxDelta(), 31488.0);
    QCOMPARE(tracker.txDelta(), 1200.0);
    QCOMPARE(display.uptimeAt(now), uptime);
    // A stamp ahead of this clock is cut to the time of the status, so the tunnel never seems to
    // have come up in the future.
    QCOMPARE(tracker.tunnelUpSince(), qMin(stamp, now));
    // Still the whole counter: with a base taken at the first status this would be 8512.
    apply(40000, now.addSecs(1));
    QCOMPARE(tracker.rxDelta(), 40000.0);

    tracker.apply(downStatus(), now.addSecs(2)); // the down object carries no stamp
    display.style(false, false, false, now.addSecs(2));
    // Both starts are cleared, so an old stamp cannot leak into the next connection.
    QVERIFY(!tracker.serviceUpSince().isValid());
    QVERIFY(!display.connectedSince().isValid());
}

void TestStatusApplication::watchdog_data()
{
    // S: a status answer; u/d: the tunnel shown up/down; t: a tick with the
    // pipe; p: a tick without it. The verdicts of the ticks, in order.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("verdicts"); // k keep, s service silent, p pipe lost
    // Once reached, the silent verdict repeats at each further tick until an answer comes.
    QTest::newRow("three silent ticks keep, the fourth forces") << "Suttttt"
                                                                << "kkkss";
    // Two ticks, an answer, then four more: without the reset the second tick after the answer
    // would already be the fourth and force a down.
    QTest::newRow("an answer resets the count") << "SuttStttt"
                                                << "kkkkks";
    // Silence is counted only after a first answer, however long the tunnel has been shown as up.
    QTest::newRow("never before the first status") << "uttttttt"
                                                   << "kkkkkkk";
    QTest::newRow("down is never forced") << "Sdttttt"
                                          << "kkkkk";
    QTest::newRow("pipe lost while up: the next tick") << "Sutp"
                                                       << "kp";
    QTest::newRow("pipe lost while down") << "Sdpp"
                                          << "kk";
    // Read as two events, u then p. Unlike silence, a lost pipe needs no earlier status to give
    // its verdict.
    QTest::newRow("pipe lost before any status") << "up"
                                                 << "p";
    // Ticks without the pipe neither add to the count nor reset it: the two before and the two
    // after make four, so the last one is silent.
    QTest::newRow("pipe ticks leave the count") << "Suttpptt"
                                                << "kkppks";
}

void TestStatusApplication::watchdog()
{
    QFETCH(QString, events);
    QFETCH(QString, verdicts);
    StatusWatchdog dog;
    // A row that names neither u nor d would run with the tunnel down.
    bool up = false;
    QString seen;
    for (const QChar e : events) {
        switch (e.toLatin1()) {
        case 'S':
            dog.statusReceived();
            break;
        case 'u':
            up = true;
            break;
        case 'd':
            up = false;
            break;
        // Takes both t and p, and is the only branch that adds a verdict, so a row needs as many
        // verdicts as it has ticks.
        default: {
            const StatusWatchdog::Verdict v = dog.tick(e == 't', up);
            seen += v == StatusWatchdog::Verdict::Keep            ? 'k'
                    : v == StatusWatchdog::Verdict::ServiceSilent ? 's'
                                                                  : 'p';
        }
        }
    }
    QCOMPARE(seen, verdicts);
}

void TestStatusApplication::notifications_data()
{
    QTest::addColumn<QVariant>("notifyState"); // invalid: never written
    QTest::addColumn<QStringList>("titles");
    const QStringList both{"VPN connected", "VPN disconnected"};
    QTest::newRow("default on") << QVariant() << both;
    QTest::newRow("on") << QVariant(true) << both;
    QTest::newRow("off") << QVariant(false) << QStringList();
}

void TestStatusApplication::notifications()
{
    QFETCH(QVariant, notifyState);
    QFETCH(QStringList, titles);
    QSettings settings;
    settings.clear();
    // The key is left unwritten for the invalid variant, which is how the "default on" row tests
    // the default rather than a stored value.
    if (notifyState.isValid()) settings.setValue("notifyState", notifyState);
    ServerStore store(&settings);
    InterfaceState state;
    FakeSender sender;
    FakeService service;
    FakeQuestions questions;
    FakeToasts toasts;
    FakeLatency latency;
    // The ports are plain pointers to the fakes above. Those are declared before the controller
    // and so are destroyed after it.
    ConnectionController::Ports ports;
    ports.sender = &sender;
    ports.service = &service;
    ports.questions = &questions;
    ports.toasts = &toasts;
    ports.latency = &latency;
    ConnectionController controller(&store, &state, ports);
    QSignalSpy notes(&controller, &ConnectionController::stateNotification);
    QSignalSpy applied(&controller, &ConnectionController::statusApplied);
    const QJsonObject up{{"connected", true}, {"backend", "wireguard"}, {"server", "192.0.2.1"}};
    controller.onStatusUpdated(up);
    controller.onStatusUpdated(up); // the same value again notifies nothing
    QVERIFY(state.tunnelConnected());
    // Both up statuses ask for a probe, even the repeated one that raises no notification.
    QCOMPARE(latency.currentProbes, 2);
    controller.onStatusUpdated(downStatus());
    QVERIFY(!state.tunnelConnected());
    QStringList seen;
    for (const QList<QVariant>& args : notes)
        seen << args.at(0).toString();
    QCOMPARE(seen, titles);
    // The "off" row leaves the spy empty, and first() must not be called on an empty list.
    if (!titles.isEmpty()) QCOMPARE(notes.first().at(1).toString(), "Traffic is protected");
    // The tooltip follows whatever the notification setting.
    QCOMPARE(applied.size(), 3);
    // The spy keeps the signals in order: index 0 is the first up status, 1 its repeat and 2 the
    // down.
    QCOMPARE(applied.at(0).at(0).value<StatusView>().trayTooltip, "ORVO — connected (WireGuard • 192.0.2.1)");
    QCOMPARE(applied.at(2).at(0).value<StatusView>().trayTooltip, "ORVO — disconnected");
}

void TestStatusApplication::forcedDown_data()
{
    QTest::addColumn<bool>("pipeLost");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("log");
    // Four ticks match the watchdog table, where the fourth silent one forces; a lost pipe needs a
    // single tick.
    QTest::newRow("silent service") << false << 4 << "status watchdog: no live status, forcing down";
    QTest::newRow("pipe lost") << true << 1 << "status watchdog: pipe down while connected";
}

void TestStatusApplication::forcedDown()
{
    QFETCH(bool, pipeLost);
    QFETCH(int, ticks);
    QFETCH(QString, log);
    QSettings settings;
    settings.clear();
    ServerStore store(&settings);
    InterfaceState state;
    FakeSender sender;
    FakeService service;
    FakeQuestions questions;
    FakeToasts toasts;
    ConnectionController::Ports ports;
    ports.sender = &sender;
    ports.service = &service;
    ports.questions = &questions;
    ports.toasts = &toasts;
    ConnectionController controller(&store, &state, ports);
    QSignalSpy logs(&controller, &ConnectionController::logLine);
    // This status both shows the tunnel as up and starts the watchdog's count; without it the
    // silent row would never be forced down.
    controller.onStatusUpdated(QJsonObject{{"connected", true}, {"backend", "awg"}});
    // The pipe goes only after the status was applied, so the row covers a loss while connected.
    sender.connected = !pipeLost;
    // Runs one tick fewer than the row names, three for the silent service and none for the lost
    // pipe, and none of them may bring the tunnel down.
    for (int i = 1; i < ticks; ++i) {
        controller.onStatusWatchdogTick();
        QVERIFY(state.tunnelConnected());
    }
    controller.onStatusWatchdogTick();
    QVERIFY(!state.tunnelConnected());
    QCOMPARE(controller.display().state(), int(ConnectionDisplay::Disconnected));
    QCOMPARE(logs.last().at(0).toString(), log);
    QCOMPARE(toasts.last(), "The ORVO service is not responding");
    QVERIFY(toasts.shown.last().error);
    // Each tick with the pipe asks for a status, the forcing one included, so four ticks make four
    // requests; without the pipe nothing is sent.
    QCOMPARE(sender.statusRequests, pipeLost ? 0 : ticks);
    // A forced down leaves the same last status as one reported by the service, so later readers
    // see no difference.
    QCOMPARE(controller.status().lastStatus(), downStatus());
}

QTEST_GUILESS_MAIN(TestStatusApplication)
#include "test-status-application.moc"
