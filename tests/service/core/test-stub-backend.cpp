/*
 * Drives StubBackend through its public calls and checks what comes back in its signals, its
 * status object and its log text. Each test builds its own backend, so nothing carries over from
 * one slot to the next. Log lines are compared word for word, which makes their wording part of
 * the contract. Whatever happens at once is checked straight after the call, while the delayed
 * connected signal needs the event loop that QSignalSpy::wait runs.
 */
#include "service/core/stub-backend.h"

#include <QSignalSpy>
#include <QTest>

class TestStubBackend : public QObject
{
    Q_OBJECT
private slots:
    void comesUpAfterDelay();
    void activateLogLines_data();
    void activateLogLines();
    void deactivateDuringWait();
    void secondActivateKeepsFirst();
    void logRing();
};

namespace {

OrvoProto::InterfaceConfig profile(const QString& server)
{
    OrvoProto::InterfaceConfig c;
    c.serverIpv4AddrIn = server;
    c.serverPublicKey = QStringLiteral("pub-") + server;
    c.serverPort = 51820;
    return c;
}

} // namespace

void TestStubBackend::comesUpAfterDelay()
{
    StubBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    b.activate(profile("203.0.113.1"));
    // The flag is set at once; only the event waits.
    QCOMPARE(b.status().value("connected").toBool(), true);
    QCOMPARE(b.status().value("state").toString(), QStringLiteral("connected"));
    QCOMPARE(up.count(), 0);
    // The log announces a 1000 ms delay; the 2000 ms limit leaves room for a slow machine.
    QVERIFY(up.wait(2000));
    QCOMPARE(up.first().first().toString(), QStringLiteral("pub-203.0.113.1"));
    QVERIFY(b.logs().contains("activate: server=203.0.113.1:51820 mtu=1420"));
    QVERIFY(b.logs().endsWith("connected (stub)"));
}

void TestStubBackend::activateLogLines_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("ipv4");
    QTest::addColumn<QString>("ipv6");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("plain") << "203.0.113.1"
                           << "10.0.0.2/32"
                           << "fd00::2/128"
                           << QStringList{"activate: server=203.0.113.1:51820 mtu=1420",
                                          "device addresses: 10.0.0.2/32 / fd00::2/128",
                                          "stub tunnel coming up in 1000 ms..."};
    QTest::newRow("no addresses") << ""
                                  << ""
                                  << ""
                                  << QStringList{"activate: server=:51820 mtu=1420", "device addresses:  / ",
                                                 "stub tunnel coming up in 1000 ms..."};
    // Text that looks like QString::arg markers must come through unchanged; chained arg() calls
    // would fill the markers inside an earlier value with later ones.
    QTest::newRow("markers stay text")
        << "%1%2"
        << "%2"
        << "%1"
        << QStringList{"activate: server=%1%2:51820 mtu=1420", "device addresses: %2 / %1",
                       "stub tunnel coming up in 1000 ms..."};
}

// The lines after "stub backend initialized", without their date-time.
void TestStubBackend::activateLogLines()
{
    QFETCH(QString, server);
    QFETCH(QString, ipv4);
    QFETCH(QString, ipv6);
    QFETCH(QStringList, lines);
    OrvoProto::InterfaceConfig c = profile(server);
    c.deviceIpv4Address = ipv4;
    c.deviceIpv6Address = ipv6;
    StubBackend b;
    b.activate(c);
    QStringList got;
    for (const QString& line : b.logs().split('\n'))
        got.append(line.section(' ', 1));
    // No event loop has run yet, so "connected (stub)" cannot be among the lines.
    QCOMPARE(got, QStringList{"stub backend initialized"} + lines);
}

void TestStubBackend::deactivateDuringWait()
{
    StubBackend b;
    QSignalSpy up(&b, &VpnBackend::connected);
    QSignalSpy down(&b, &VpnBackend::disconnected);
    b.activate(profile("203.0.113.1"));
    b.deactivate();
    QCOMPARE(down.count(), 1);
    // The bring-up delay passes without the event.
    QVERIFY(!up.wait(StubBackend::kBringUpDelayMs + 500));
    // The whole object is compared, so an idle status must not keep a server entry from the
    // dropped activation.
    QCOMPARE(b.status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));
    b.deactivate(); // idle: still tells
    QCOMPARE(down.count(), 2);
    QVERIFY(b.logs().endsWith("deactivate ignored: not active"));
}

void TestStubBackend::secondActivateKeepsFirst()
{
    StubBackend b;
    QSignalSpy failed(&b, &VpnBackend::backendFailure);
    b.activate(profile("203.0.113.1"));
    b.activate(profile("198.51.100.2"));
    // The second activation is refused at once with code 1, and the first profile stays in place.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toInt(), 1);
    QCOMPARE(b.status().value("server").toString(), QStringLiteral("203.0.113.1"));
}

void TestStubBackend::logRing()
{
    StubBackend b;
    // 600 idle deactivations log more than the 512 lines that are kept, so the oldest must fall
    // out.
    for (int i = 0; i < 600; ++i)
        b.deactivate();
    const QStringList lines = b.logs().split('\n');
    QCOMPARE(lines.size(), 512);
    QVERIFY(!b.logs().endsWith('\n'));
    b.cleanLogs();
    QCOMPARE(b.logs().count('\n'), 0);
    QVERIFY(b.logs().endsWith(" logs cleaned"));
    // "2026-01-01T12:00:00 text": ISO date-time, a blank, the text.
    QVERIFY(QDateTime::fromString(b.logs().section(' ', 0, 0), Qt::ISODate).isValid());
}

QTEST_GUILESS_MAIN(TestStubBackend)
#include "test-stub-backend.moc"
