// What the servers page shows: the order by the last latency probe, the
// latency labels and their colours, the protocol and address line, the card's
// subtitle and the SSH address the setup page is filled with.
#include "gui/profiles/server-list-rows.h"
#include "gui/profiles/server-store.h"
#include "tests/gui/profiles/profile-fixtures.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using OrvoTest::json;

// server() writes a profile and lists it through the shared settings, and a test then opens its
// own ServerStore on the same settings to read the list back. The label, subtitle and address
// tests skip the store and feed values straight to the text functions.
class TestServerListRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void orderFollowsTheProbe();
    void latencyLabels_data();
    void latencyLabels();
    void subtitles_data();
    void subtitles();
    void sshAddress_data();
    void sshAddress();
    void failoverOrder();

private:
    QString server(const char* profile);

    QTemporaryDir root;
    // A plain pointer is enough because the object is created with this test as its parent, and Qt
    // deletes it along with the test.
    QSettings* settings = nullptr;
};

void TestServerListRows::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVO"));
    QCoreApplication::setApplicationName(QStringLiteral("orvo-gui"));
    // This constructor takes its location from the organisation and application names, so it has
    // to come after both setters and after the folder isolation.
    settings = new QSettings(this);
}

void TestServerListRows::init()
{
    // Emptying the settings clears the server list between tests. Files written earlier may stay
    // on disk, but they are no longer listed.
    settings->clear();
}

QString TestServerListRows::server(const char* profile)
{
    // The store lives for this call only. The list entry outlasts it in the shared settings, where
    // the stores created by the tests find it.
    ServerStore store(settings);
    const QString path = store.writeServerFile(json(profile));
    store.addToServerList(path);
    return path;
}

void TestServerListRows::orderFollowsTheProbe()
{
    const QString c = server(R"({"serverName":"C","serverIpv4AddrIn":"203.0.113.3"})");
    const QString a = server(R"({"serverName":"A","serverIpv4AddrIn":"203.0.113.1"})");
    const QString b = server(R"({"serverName":"B","serverIpv4AddrIn":"203.0.113.2"})");
    const QString d = server(R"({"serverName":"D","serverIpv4AddrIn":"203.0.113.4"})");
    // Opened after the four server() calls, so it sees the complete list in the order C, A, B, D.
    ServerStore store(settings);
    // Before any probe: the list's order, no labels.
    QList<ServerListRow> rows = serverListRows(store, {}, a);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].name, QStringLiteral("C"));
    QCOMPARE(rows[0].latency, kNoLatency);
    // The mark follows the path passed as the last argument, here A, which is second in the list.
    QVERIFY(rows[1].isCurrent && !rows[0].isCurrent);
    // C 40 ms, A 12 ms, B did not answer, D without a result: A, C, D, B.
    rows = serverListRows(store, {{c, 40}, {a, 12}, {b, -1}}, a);
    QStringList names;
    for (const ServerListRow& row : rows)
        names << row.name;
    QCOMPARE(names, QStringList({"A", "C", "D", "B"}));
    QCOMPARE(rows[0].latency, 12);
    QCOMPARE(rows[3].latency, -1);
    QCOMPARE(latencyLook(rows[0].latency).colour, QStringLiteral("#4ADE80"));
    QCOMPARE(latencyLook(rows[3].latency).text, QStringLiteral("offline"));
    // Another negative value: "offline" as well, but weighed like no result.
    QCOMPARE(latencyWeight({{d, -3}}, d), 500000);
    QCOMPARE(latencyWeight({{d, -1}}, d), 1000000);
}

void TestServerListRows::latencyLabels_data()
{
    // The rows sit on both sides of each limit: 150 still has the first colour and 151 the second,
    // 300 still the second and 301 the third.
    QTest::addColumn<int>("latency");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    // kNoLatency gives no text and no colour at all, whereas the other negative values read
    // "offline".
    QTest::newRow("no result") << kNoLatency << QString() << QString();
    QTest::newRow("unreachable") << -1 << "offline"
                                 << "#F87171";
    QTest::newRow("other negative") << -7 << "offline"
                                    << "#F87171";
    QTest::newRow("0") << 0 << "0 ms"
                       << "#4ADE80";
    QTest::newRow("150") << 150 << "150 ms"
                         << "#4ADE80";
    QTest::newRow("151") << 151 << "151 ms"
                         << "#FACC15";
    QTest::newRow("300") << 300 << "300 ms"
                         << "#FACC15";
    QTest::newRow("301") << 301 << "301 ms"
                         << "#FB923C";
}

void TestServerListRows::latencyLabels()
{
    QFETCH(int, latency);
    const LatencyLook look = latencyLook(latency);
    // QTEST compares with the column of that name in the current row, so the expected values need
    // no QFETCH.
    QTEST(look.text, "text");
    QTEST(look.colour, "colour");
}

void TestServerListRows::subtitles_data()
{
    // The same profile is shown in two ways: "row" is the protocol titles followed by the address
    // line, "card" is the subtitle without protocols.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("card");
    // "Jc" beside the private key makes the key count as OWG, and the plane_wireguard object adds
    // WireGuard. With the key alone, as in a later row, the title is WireGuard.
    QTest::newRow("protocols and host")
        << R"({"serverIpv4AddrIn":"203.0.113.7","privateKey":"k","Jc":4,"plane_wireguard":{}})"
        << "OWG · WireGuard · 203.0.113.7"
        << "203.0.113.7";
    QTest::newRow("host alone") << R"({"serverIpv4AddrIn":"203.0.113.7"})"
                                << "203.0.113.7"
                                << "203.0.113.7";
    // The SSH user stands before the host in the row but after it on the card.
    QTest::newRow("ssh user")
        << R"({"serverIpv4AddrIn":"203.0.113.7","sshUser":"root","xrayProtocol":"trojan"})"
        << "Trojan · root · 203.0.113.7"
        << "203.0.113.7 · root";
    // The titles have a fixed order of their own: the IPsec fields come first in this JSON and
    // last in the text. xrayPublicKey is what gives "Reality" here; the VLESS row further down has
    // a server name instead and gives "TLS".
    QTest::newRow("every protocol in its order")
        << R"({"serverIpv4AddrIn":"h","ipsecInstalled":true,"ipsecUser":"u","ovpnInstalled":true,
              "ovpnCaCert":"c","xrayUuid":"u","xrayPublicKey":"p","plane_awg":{}})"
        << "OWG · VLESS · Reality · OpenVPN · IPsec · h"
        << "h";
    QTest::newRow("imported WireGuard") << R"({"serverIpv4AddrIn":"203.0.113.7","privateKey":"k"})"
                                        << "WireGuard · 203.0.113.7"
                                        << "203.0.113.7";
    QTest::newRow("imported OWG") << R"({"serverIpv4AddrIn":"203.0.113.7","privateKey":"k","Jc":4,"Jmin":40})"
                                  << "OWG · 203.0.113.7"
                                  << "203.0.113.7";
    QTest::newRow("imported VLESS with TLS")
        << R"({"serverIpv4AddrIn":"203.0.113.7","protocol":"xray","xrayUuid":"u","xraySni":"h"})"
        << "VLESS · TLS · 203.0.113.7"
        << "203.0.113.7";
    // An empty profile leaves the row blank, while the card shows a dash so that its line is not
    // empty.
    QTest::newRow("nothing") << "{}"
                             << ""
                             << "—";
}

void TestServerListRows::subtitles()
{
    QFETCH(QString, profile);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid while json() runs.
    const QJsonObject object = json(profile.toUtf8().constData());
    const QString titles = serverProtocolTitles(object);
    const QString address = serverAddressText(object);
    const QString row = titles + (titles.isEmpty() ? QString() : QStringLiteral(" · ")) + address;
    QTEST(row, "row");
    QTEST(serverCardSubtitleText(object), "card");
}

void TestServerListRows::sshAddress_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("address");
    // The port is appended only when it differs from the default: a missing port, 22 and 0 all
    // give the bare host.
    QTest::newRow("no port") << R"({"serverIpv4AddrIn":"203.0.113.7"})"
                             << "203.0.113.7";
    QTest::newRow("22") << R"({"serverIpv4AddrIn":"203.0.113.7","sshPort":22})"
                        << "203.0.113.7";
    QTest::newRow("0") << R"({"serverIpv4AddrIn":"203.0.113.7","sshPort":0})"
                       << "203.0.113.7";
    QTest::newRow("2222") << R"({"serverIpv4AddrIn":"203.0.113.7","sshPort":2222})"
                          << "203.0.113.7:2222";
    // A port stored as text is accepted like a number.
    QTest::newRow("as text") << R"({"serverIpv4AddrIn":"203.0.113.7","sshPort":"2200"})"
                             << "203.0.113.7:2200";
    // Without a host the result is empty, even though a port is present.
    QTest::newRow("no host") << R"({"sshPort":2222})"
                             << "";
}

void TestServerListRows::sshAddress()
{
    QFETCH(QString, profile);
    QTEST(sshAddressText(json(profile.toUtf8().constData())), "address");
}

void TestServerListRows::failoverOrder()
{
    const QString measured = server(R"({"serverIpv4AddrIn":"203.0.113.1"})");
    const QString unmeasured = server(R"({"serverIpv4AddrIn":"203.0.113.2"})");
    const QString recent = server(R"({"serverIpv4AddrIn":"203.0.113.3"})");
    const QString never = server(R"({"serverIpv4AddrIn":"203.0.113.4"})");
    // Stores a last connection 29 days back, 86400 seconds to the day, under a key made from the
    // server's path.
    settings->setValue(QStringLiteral("lastConnected/") + recent,
                       QDateTime::currentSecsSinceEpoch() - 29 * 86400);
    // `unmeasured` is left out on purpose: it has no result, which ranks between the 300 ms answer
    // and the two servers at -1.
    const QHash<QString, int> latencies = {{measured, 300}, {recent, -1}, {never, -1}};
    ServerStore store(settings);
    // Starts in exactly the reverse of the expected order, so the sort has to move every entry.
    QStringList order = {never, recent, unmeasured, measured};
    std::sort(order.begin(), order.end(),
              [&](const QString& a, const QString& b) { return serverOrderLess(store, latencies, a, b); });
    QCOMPARE(order, QStringList({measured, unmeasured, recent, never}));
    // Equal weights: the list's order.
    QVERIFY(serverOrderLess(store, {}, measured, unmeasured));
    // Both directions are checked because std::sort needs a strict order: with equal weights,
    // exactly one of the two calls may return true.
    QVERIFY(!serverOrderLess(store, {}, unmeasured, measured));
}

QTEST_GUILESS_MAIN(TestServerListRows)
#include "test-server-list-rows.moc"
