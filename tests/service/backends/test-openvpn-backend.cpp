// Privileged: needs root for a private network namespace (skips otherwise),
// and Debian's openvpn for the start failures. The adapter's paths, and the
// activations that must fail before a tunnel exists, each leaving nothing
// behind: no file for a refused profile, no adapter and no program after an
// early exit of openvpn or of the Reality transport's host.
#include "platform/tuntap-adapter.h"
#include "service/backends/openvpn-backend.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using OrvoPlatform::TuntapAdapter;

namespace {

const char* const kAdapter = OpenVpnBackend::kAdapterName;

// Good-looking PEM blocks; openvpn cannot load them.
const char* const kBadCert = "-----BEGIN CERTIFICATE-----\nMIIBAAAAAAAAAAAA\n-----END CERTIFICATE-----";
const char* const kBadKey = "-----BEGIN PRIVATE KEY-----\nMIGHAAAAAAAAAAAA\n-----END PRIVATE KEY-----";

OrvoProto::InterfaceConfig udpProfile()
{
    OrvoProto::InterfaceConfig p;
    p.protocol = "openvpn";
    p.ovpnTransport = "udp";
    p.serverIpv4AddrIn = "192.0.2.10";
    p.ovpnCaCert = p.ovpnClientCert = kBadCert;
    p.ovpnClientKey = kBadKey;
    return p;
}

qint64 pidIn(const QString& log, const QString& program)
{
    const QRegularExpression re(program + QStringLiteral(R"( started \(pid (\d+)\))"));
    return re.match(log).captured(1).toLongLong();
}

bool processGone(qint64 pid)
{
    return pid > 0 && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

QStringList tunDevices()
{
    QStringList names;
    TuntapAdapter::list(&names);
    return names;
}

} // namespace

class TestOpenVpnBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void adapterPaths_data();
    void adapterPaths();
    void refusedProfileWritesNothing();
    void earlyExitReportsTheLogTail();
    void realityTransportFailsWithItsReason();

private:
    void requireOpenVpn();
    QTemporaryDir root;
    QString loadableCert, loadableKey;
};

void TestOpenVpnBackend::initTestCase()
{
    OrvoTest::isolateFolders(root);
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    // A certificate openvpn loads, so that it keeps running until stopped.
    const QString cert = root.filePath("self.crt"), key = root.filePath("self.key");
    OrvoTest::NetLab::run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                           "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days",
                           "2", "-subj", "/CN=orvo-test"});
    QFile c(cert), k(key);
    if (c.open(QIODevice::ReadOnly)) loadableCert = QString::fromLatin1(c.readAll());
    if (k.open(QIODevice::ReadOnly)) loadableKey = QString::fromLatin1(k.readAll());
}

void TestOpenVpnBackend::cleanup()
{
    TuntapAdapter::remove(kAdapter);
}

void TestOpenVpnBackend::requireOpenVpn()
{
    if (!QFileInfo(OpenVpnBackend().openVpnProgram).isExecutable())
        QSKIP("needs Debian's openvpn (package openvpn)");
}

void TestOpenVpnBackend::adapterPaths_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("logged");
    QTest::newRow("missing: created")
        << "none"
        << "ORVO-OVPN adapter missing — creating via tuntap|ORVO-OVPN adapter created";
    QTest::newRow("disabled: re-enabled, not doubled")
        << "down"
        << "ORVO-OVPN adapter disabled — re-enabling|ORVO-OVPN adapter re-enabled";
    QTest::newRow("listed: left alone") << "up"
                                        << "";
}

void TestOpenVpnBackend::adapterPaths()
{
    QFETCH(QString, before);
    QFETCH(QString, logged);
    if (before != "none") QCOMPARE(TuntapAdapter::create(kAdapter), 0);
    if (before == "up") QCOMPARE(TuntapAdapter::setEnabled(kAdapter, true), 0);
    QCOMPARE(OpenVpnBackend::ovpnAdapterExists(), before == "up");

    OpenVpnBackend b;
    b.cleanLogs();
    QString error;
    QVERIFY2(b.ensureAdapter(&error), qPrintable(error));
    QStringList expected{"logs cleaned"};
    if (!logged.isEmpty()) expected += logged.split('|');
    QCOMPARE(b.logs().split('\n'), expected);
    QCOMPARE(tunDevices(), QStringList{kAdapter});
    OrvoPlatform::NetLuid luid = 0;
    QVERIFY(b.waitForAdapter(&luid, &error));
    QVERIFY(luid != 0);

    b.disableOrphanAdapter();
    QVERIFY(b.logs().endsWith("orphan ORVO-OVPN adapter disabled"));
    QVERIFY(tunDevices().isEmpty());
}

void TestOpenVpnBackend::refusedProfileWritesNothing()
{
    OpenVpnBackend b;
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    OrvoProto::InterfaceConfig p = udpProfile();
    p.ovpnCaCert = QString(kBadCert) + "\n</ca>\nscript-security 2\nup /bin/sh\n<ca>\n" + kBadCert;
    b.activate(p);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toInt(), 701);
    QVERIFY(b.logs().endsWith("activate failed: ovpnCaCert holds \"</\", which would end its block"));
    QVERIFY(!QFile::exists(OpenVpnBackend::ovpnConfigPath()));
    QVERIFY(!b.logs().contains("started"));
    QVERIFY(tunDevices().isEmpty());
    QCOMPARE(b.status().value("connected").toBool(), false);
}

void TestOpenVpnBackend::earlyExitReportsTheLogTail()
{
    requireOpenVpn();
    // A leftover log of an earlier run must not pass for this start.
    QFile leftover(OpenVpnBackend::ovpnLogPath());
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    leftover.write("old run\nInitialization Sequence Completed\n");
    leftover.close();

    OpenVpnBackend b;
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    b.activate(udpProfile());
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toInt(), 701);
    const QString log = b.logs();
    const qsizetype at = log.indexOf("activate failed: openvpn exited during start: ");
    QVERIFY2(at >= 0, qPrintable(log));
    const QString tail = log.mid(at).section("during start: ", 1).section("\nopenvpn stopped", 0, 0);
    QVERIFY2(tail.contains("Exiting due to fatal error"), qPrintable(tail));
    QVERIFY(!tail.contains("old run"));
    QVERIFY(tail.size() <= 400);
    QVERIFY(log.contains("openvpn stopped"));
    QVERIFY(processGone(pidIn(log, "openvpn")));
    QVERIFY(tunDevices().isEmpty());
    // The written configuration is the owner's alone.
    QCOMPARE(QFileInfo(OpenVpnBackend::ovpnConfigPath()).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void TestOpenVpnBackend::realityTransportFailsWithItsReason()
{
    requireOpenVpn();
    OpenVpnBackend b;
    b.xrayHostProgram = QStringLiteral(ORVO_BIN_DIR "/orvo-xrayhost");
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    OrvoProto::InterfaceConfig p = udpProfile();
    p.ovpnTransport = "tcp";
    p.xrayUuid = "11111111-2222-3333-4444-555555555555";
    p.xraySni = "www.example.org";
    p.xrayPublicKey = "pubkeyAAAA";
    QVERIFY2(!loadableKey.isEmpty(), "openssl made no certificate");
    p.ovpnCaCert = p.ovpnClientCert = loadableCert;
    p.ovpnClientKey = loadableKey;
    b.activate(p);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toInt(), 701);
    const QString log = b.logs();
    QVERIFY2(log.contains("transport endpoint: v4 192.0.2.10:443 (tcp reality)"), qPrintable(log));
    QVERIFY2(log.contains("activate failed: xray host exited during start: "), qPrintable(log));
    QVERIFY(log.contains("xray host: start failed: v2ray cannot speak the security \"reality\" (it would "
                         "connect without it)\nopenvpn stopped"));
    QVERIFY(log.contains("xray host stopped"));
    QVERIFY(processGone(pidIn(log, "xray host")));
    QVERIFY(processGone(pidIn(log, "openvpn")));
    QVERIFY(tunDevices().isEmpty());
    QFile config(OpenVpnBackend::ovpnConfigPath());
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(config.readAll().contains("\nremote 127.0.0.1 51195\n"));
    QCOMPARE(QFileInfo(OpenVpnBackend::realityConfigPath()).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

QTEST_GUILESS_MAIN(TestOpenVpnBackend)
#include "test-openvpn-backend.moc"
