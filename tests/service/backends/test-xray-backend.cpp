// Privileged: the activation's early failures run in a private network
// namespace (no name look-up leaves it, nothing else touches the host); they
// skip without root. The choice of the server host needs nothing.
#include "platform/ip-socket.h"
#include "service/backends/xray-backend.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using OrvoPlatform::IpSocket;

class TestXrayBackend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void serverHost_data();
    void serverHost();
    void earlyFailures_data();
    void earlyFailures();
    void inactiveStatusAndLogs();

private:
    QTemporaryDir root;
    bool isolated = false;
};

void TestXrayBackend::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    isolated = OrvoTest::enterPrivateNetworkNamespace(&why);
}

void TestXrayBackend::serverHost_data()
{
    QTest::addColumn<QString>("xray");
    QTest::addColumn<QString>("v4");
    QTest::addColumn<QString>("v6");
    QTest::addColumn<bool>("globalIpv6");
    QTest::addColumn<QString>("host");
    QTest::newRow("xray address first") << "vpn.example.com"
                                        << "192.0.2.2"
                                        << "2001:db8::2" << true << "vpn.example.com";
    QTest::newRow("v4 without global v6") << ""
                                          << "192.0.2.2"
                                          << "2001:db8::2" << false << "192.0.2.2";
    QTest::newRow("v6 with global v6") << ""
                                       << "192.0.2.2"
                                       << "2001:db8::2" << true << "2001:db8::2";
    QTest::newRow("bracketed v6, no v4") << ""
                                         << ""
                                         << "[2001:db8::2]" << false << "2001:db8::2";
    QTest::newRow("nothing") << ""
                             << ""
                             << "" << true << "";
}

void TestXrayBackend::serverHost()
{
    QFETCH(QString, xray);
    QFETCH(QString, v4);
    QFETCH(QString, v6);
    QFETCH(bool, globalIpv6);
    QFETCH(QString, host);
    OrvoProto::InterfaceConfig p;
    p.xrayServerAddress = xray;
    p.serverIpv4AddrIn = v4;
    p.serverIpv6AddrIn = v6;
    QCOMPARE(XrayBackend::serverHost(p, globalIpv6), host);
}

void TestXrayBackend::earlyFailures_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("programs"); // "none", "host only" or "all"
    QTest::addColumn<bool>("holdPort");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("hostStarted");
    QTest::newRow("no server address")
        << ""
        << "all" << false << "activate failed: config has no xray server address (v4/v6)" << false;
    QTest::newRow("name that does not resolve")
        << "vpn.example.invalid"
        << "all" << false << "activate failed: cannot resolve xray server vpn.example.invalid" << false;
    QTest::newRow("SOCKS port taken") << "192.0.2.2"
                                      << "all" << true
                                      << "activate failed: the socks port 10808 is already taken by another "
                                         "application"
                                      << false;
    QTest::newRow("host missing") << "192.0.2.2"
                                  << "none" << false
                                  << "activate failed: orvo-xrayhost not found next to the service" << false;
    QTest::newRow("tun2socks missing")
        << "192.0.2.2"
        << "host only" << false << "activate failed: orvo-tun2socks not found next to the service" << true;
}

void TestXrayBackend::earlyFailures()
{
    QFETCH(QString, address);
    QFETCH(QString, programs);
    QFETCH(bool, holdPort);
    QFETCH(QString, line);
    QFETCH(bool, hostStarted);
    if (!isolated) QSKIP("needs root for a private network namespace");
    QTemporaryDir folder;
    if (programs == "host only")
        QVERIFY(QFile::link(OrvoTest::programPath("orvo-xrayhost"), folder.filePath("orvo-xrayhost")));
    XrayBackend::Setup setup;
    setup.programFolder = programs == "all" ? QStringLiteral(ORVO_BIN_DIR) : folder.path();
    IpSocket holder;
    if (holdPort) {
        QCOMPARE(IpSocket::open(IpSocket::Kind::Stream, &holder), 0);
        QCOMPARE(holder.bind({0x7F000001, 10808}), 0);
        QCOMPARE(holder.listen(1), 0);
    }
    XrayBackend b(setup);
    QList<int> failures;
    connect(&b, &VpnBackend::backendFailure, this, [&](int code) { failures << code; });
    OrvoProto::InterfaceConfig p;
    p.protocol = QStringLiteral("xray");
    p.xrayProtocol = QStringLiteral("vmess");
    p.xrayUuid = QStringLiteral("6f3a0100-8c2d-4e9b-a7f1-5d3e9c4208b6");
    p.xrayServerAddress = address;
    b.activate(p);
    QCOMPARE(failures, QList<int>{701});
    const QString logs = b.logs();
    QVERIFY2(logs.contains(line), qPrintable(logs));
    // A host that was started is stopped again; none is started before the checks pass.
    QCOMPARE(logs.contains("xray host started"), hostStarted);
    QCOMPARE(logs.contains("xray host stopped"), hostStarted);
    QCOMPARE(b.status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));
}

void TestXrayBackend::inactiveStatusAndLogs()
{
    QStringList events; // outlives the backend, whose end says disconnected once more
    XrayBackend b;
    QCOMPARE(b.status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));
    connect(&b, &VpnBackend::disconnected, this, [&] { events << "down"; });
    b.deactivate();
    QCOMPARE(events, QStringList{"down"});
    b.cleanLogs();
    QCOMPARE(b.logs(), QStringLiteral("logs cleaned"));
}

QTEST_GUILESS_MAIN(TestXrayBackend)
#include "test-xray-backend.moc"
