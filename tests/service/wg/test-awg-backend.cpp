// The backend's own rules that need no network: profile to engine parameters,
// the early activation failures, status while inactive and the log ring.
#include "platform/udp-socket.h"
#include "service/wg/awg-backend.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

Q_DECLARE_METATYPE(OrvoWg::Range)

namespace {

// 32 zero bytes, and a key whose last character carries low bits (rejected late).
const QString kZeroKey = QString(43, QLatin1Char('A')) + QLatin1Char('=');
const QString kKeyOf7 = QString(42, QLatin1Char('A')) + QStringLiteral("B=");

OrvoProto::InterfaceConfig keyedProfile()
{
    OrvoProto::InterfaceConfig c;
    c.privateKey = kZeroKey;
    c.serverPublicKey = kZeroKey;
    c.serverPort = 51820;
    c.deviceIpv4Address = QStringLiteral("198.51.100.2/24");
    return c;
}

bool sameRange(OrvoWg::Range a, OrvoWg::Range b)
{
    return a.lo == b.lo && a.hi == b.hi;
}

int threadCount()
{
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

class TestAwgBackend : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void parseRange_data();
    void parseRange();
    void engineConfig_data();
    void engineConfig();
    void engineConfigCopiesFields();
    void earlyActivationFailures_data();
    void earlyActivationFailures();
    void deactivateWhenIdle();
    void logRing();

private:
    QTemporaryDir root;
};

void TestAwgBackend::initTestCase()
{
    OrvoTest::isolateFolders(root);
}

void TestAwgBackend::parseRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("fallback");
    QTest::addColumn<uint>("lo");
    QTest::addColumn<uint>("hi");
    QTest::newRow("single") << "7" << 1u << 7u << 7u;
    QTest::newRow("range") << "10-20" << 1u << 10u << 20u;
    QTest::newRow("equal ends") << "5-5" << 1u << 5u << 5u;
    QTest::newRow("reversed") << "20-10" << 9u << 9u << 9u;
    QTest::newRow("no low end") << "-5" << 9u << 9u << 9u;
    QTest::newRow("not a number") << "x" << 9u << 9u << 9u;
    QTest::newRow("no high end") << "5-" << 9u << 9u << 9u;
    QTest::newRow("third part ignored") << "1-2-3" << 9u << 1u << 2u;
    QTest::newRow("empty") << "" << 3u << 3u << 3u;
    QTest::newRow("low 32 bits") << "4294967297" << 1u << 1u << 1u;
    QTest::newRow("full range") << "0-4294967295" << 1u << 0u << 4294967295u;
}

void TestAwgBackend::parseRange()
{
    QFETCH(QString, text);
    QFETCH(uint, fallback);
    QFETCH(uint, lo);
    QFETCH(uint, hi);
    const OrvoWg::Range r = AwgBackend::parseRange(text, fallback);
    QCOMPARE(r.lo, lo);
    QCOMPARE(r.hi, hi);
}

void TestAwgBackend::engineConfig_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("private key of 43") << "privateKey" << kZeroKey.left(43) << "bad privateKey encoding";
    QTest::newRow("private key not canonical") << "privateKey" << kKeyOf7 << "bad privateKey encoding";
    QTest::newRow("server key") << "serverPublicKey"
                                << "not a key"
                                << "bad serverPublicKey encoding";
    QTest::newRow("psk undecodable") << "serverPskKey"
                                     << "short"
                                     << "bad serverPskKey encoding";
    QTest::newRow("psk empty") << "serverPskKey"
                               << ""
                               << "";
    QTest::newRow("hp 63 digits") << "header_protection_key" << QString(63, QLatin1Char('a'))
                                  << "header_protection_key must be 64 hex chars";
    QTest::newRow("hp not hex") << "header_protection_key" << QString(63, QLatin1Char('a')) + "g"
                                << "header_protection_key must be 64 hex chars";
    QTest::newRow("hp mixed case") << "header_protection_key"
                                   << QString(32, QLatin1Char('A')) + QString(32, 'f') << "";
}

void TestAwgBackend::engineConfig()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, error);
    OrvoProto::InterfaceConfig p = keyedProfile();
    if (field == "privateKey") p.privateKey = value;
    if (field == "serverPublicKey") p.serverPublicKey = value;
    if (field == "serverPskKey") p.serverPskKey = value;
    if (field == "header_protection_key") p.header_protection_key = value;
    OrvoWg::EngineConfig c;
    QString got;
    QCOMPARE(AwgBackend::buildEngineConfig(p, &c, &got), error.isEmpty());
    QCOMPARE(got, error);
}

void TestAwgBackend::engineConfigCopiesFields()
{
    OrvoProto::InterfaceConfig p = keyedProfile();
    p.serverPskKey = kZeroKey.left(42) + QStringLiteral("E=");
    p.persistentKeepalive = QStringLiteral("25");
    p.H1 = QStringLiteral("5-3");
    p.H2 = QStringLiteral("100-200");
    p.content_padding_addition = QStringLiteral("16");
    p.header_protection_key = QStringLiteral("0f") + QString(62, QLatin1Char('0'));
    p.Jc = 4;
    p.Jmin = 10;
    p.Jmax = 50;
    p.S1 = 15;
    p.S4 = 32;
    p.I1 = QStringLiteral("<b 0xf6ab3267fa><c><r 10>");
    p.random_trailers = true;
    OrvoWg::EngineConfig c;
    QString error;
    QVERIFY(AwgBackend::buildEngineConfig(p, &c, &error));
    QCOMPARE(int(c.presharedKey[31]), 0x01);
    QCOMPARE(c.persistentKeepalive, 25u);
    QVERIFY(sameRange(c.obf.H1, {1, 1}));
    QVERIFY(sameRange(c.obf.H2, {100, 200}));
    QVERIFY(sameRange(c.obf.H3, {3, 3}));
    QVERIFY(sameRange(c.obf.H4, {4, 4}));
    QVERIFY(sameRange(c.obf.contentPadding, {16, 16}));
    QCOMPARE(int(c.obf.headerProtectionKey[0]), 0x0f);
    QCOMPARE(int(c.obf.headerProtectionKey[1]), 0);
    QCOMPARE(c.obf.Jc, 4);
    QCOMPARE(c.obf.Jmax, 50);
    QCOMPARE(c.obf.S1, 15);
    QCOMPARE(c.obf.S4, 32);
    QCOMPARE(c.obf.I1, std::string("<b 0xf6ab3267fa><c><r 10>"));
    QVERIFY(c.obf.randomTrailers);

    p.persistentKeepalive = QStringLiteral("soon");
    p.content_padding_addition.clear();
    p.header_protection_key.clear();
    QVERIFY(AwgBackend::buildEngineConfig(p, &c, &error));
    QCOMPARE(c.persistentKeepalive, 0u);
    QVERIFY(sameRange(c.obf.contentPadding, {0, 0}));
    QVERIFY(c.obf.headerProtectionKey == OrvoWg::Key{});
}

void TestAwgBackend::earlyActivationFailures_data()
{
    QTest::addColumn<QString>("privateKey");
    QTest::addColumn<QString>("psk");
    QTest::addColumn<QString>("line");
    QTest::newRow("bad key") << kZeroKey.left(43) << ""
                             << "activate failed: bad privateKey encoding";
    // A preshared key that does not decode is named, not silently dropped.
    QTest::newRow("bad psk") << kZeroKey << "psk"
                             << "activate failed: bad serverPskKey encoding";
    QTest::newRow("no server address") << kZeroKey << ""
                                       << "activate failed: config has no server address (v4/v6)";
}

void TestAwgBackend::earlyActivationFailures()
{
    QFETCH(QString, privateKey);
    QFETCH(QString, psk);
    QFETCH(QString, line);
    std::atomic<int> sockets{0};
    AwgBackend::Setup setup;
    setup.socket = [&](quint16 family, OrvoPlatform::Result* error) {
        ++sockets;
        return OrvoPlatform::UdpSocket::create(family, error);
    };
    AwgBackend b(setup);
    QSignalSpy failures(&b, &VpnBackend::backendFailure);
    QSignalSpy down(&b, &VpnBackend::disconnected);
    OrvoProto::InterfaceConfig p = keyedProfile();
    p.privateKey = privateKey;
    p.serverPskKey = psk;
    const int threads = threadCount();
    b.activate(p);
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.first().first().toInt(), 701);
    QCOMPARE(down.count(), 0);
    QVERIFY2(b.logs().endsWith(line), qPrintable(b.logs()));
    // Nothing was opened or started.
    QCOMPARE(sockets.load(), 0);
    QCOMPARE(threadCount(), threads);
    QCOMPARE(b.status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));
}

void TestAwgBackend::deactivateWhenIdle()
{
    QSignalSpy* down = nullptr;
    {
        AwgBackend b;
        down = new QSignalSpy(&b, &VpnBackend::disconnected);
        b.deactivate();
        QCOMPARE(down->count(), 1);
        QVERIFY(b.logs().endsWith("deactivate ignored: not active"));
    }
    // Destruction deactivates once more.
    QCOMPARE(down->count(), 2);
    delete down;
}

void TestAwgBackend::logRing()
{
    QFile file(qEnvironmentVariable("ORVO_PROGRAMDATA") + "/tunnel-daemon.log");
    const qint64 before = file.size(); // earlier cases wrote too
    AwgBackend b;
    QVERIFY(b.logs().startsWith("awg backend constructed (pid "));
    // Each idle deactivate adds lines until the first one is pushed out.
    int deactivations = 0;
    while (b.logs().startsWith("awg backend constructed") && deactivations < 512) {
        b.deactivate();
        ++deactivations;
    }
    const QStringList lines = b.logs().split('\n');
    QCOMPARE(lines.size(), 512);
    QCOMPARE(lines.last(), QStringLiteral("deactivate ignored: not active"));
    b.cleanLogs();
    QCOMPARE(b.logs(), QStringLiteral("logs cleaned"));
    // Every line also reaches the service log file, bare text behind its date-time.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.seek(before));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains(" awg backend constructed (pid "));
    QCOMPARE(text.count(" deactivate ignored: not active\r\n"), deactivations);
    QVERIFY(text.trimmed().endsWith(" logs cleaned"));
}

QTEST_GUILESS_MAIN(TestAwgBackend)
#include "test-awg-backend.moc"
