// The server core in one process: our client engines talk to an OwgServer
// through recorded datagrams, each client at an endpoint of its own.
#include "service/owg-server/owg-server.h"
#include "service/wg/engine/orvo-crypto.h"

#include <QTest>

#include <memory>

using OrvoOwg::OwgServer;
using OrvoPlatform::UdpEndpoint;

namespace {

QString keyText(const OrvoWg::Key& k)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(k.data()), 32).toBase64());
}

UdpEndpoint endpoint(int host, uint16_t port)
{
    UdpEndpoint e;
    e.address[10] = e.address[11] = 0xff;
    e.address[12] = 192, e.address[14] = 2, e.address[15] = uint8_t(host);
    e.port = port;
    return e;
}

// An IPv4 packet from `src` to `dst` (last octets of 10.8.1.0/24), ten payload bytes.
QByteArray packet(int src, int dst)
{
    QByteArray p(30, char(0x5a));
    p[0] = char(0x45), p[2] = 0, p[3] = char(p.size());
    const char s[4] = {10, 8, 1, char(src)}, d[4] = {10, 8, 1, char(dst)};
    p.replace(12, 4, s, 4);
    p.replace(16, 4, d, 4);
    return p;
}

const uint8_t* bytes(const QByteArray& b)
{
    return reinterpret_cast<const uint8_t*>(b.constData());
}

struct Client : OrvoWg::Engine::Delegate
{
    Client(int host, int tunnelOctet) : from(endpoint(host, 40000)), octet(tunnelOctet)
    {
        OrvoCrypto::randomBytes(key.data(), 32);
        OrvoCrypto::randomBytes(psk.data(), 32);
        OrvoCrypto::x25519PublicKey(pub.data(), key.data());
        engine.clock = [this] { return now; };
    }
    void sendDatagram(const uint8_t* d, size_t n) override
    {
        outbox.append(QByteArray((const char*)d, int(n)));
    }
    void deliverPacket(const uint8_t* d, size_t n) override
    {
        delivered.append(QByteArray((const char*)d, int(n)));
    }
    void handshakeComplete(bool) override {}
    void handshakeFailed(const char*) override {}
    void send(const QByteArray& p) { engine.sendPacket(bytes(p), size_t(p.size())); }
    QString peerSection() const
    {
        return QStringLiteral("[Peer]\nPublicKey = %1\nPresharedKey = %2\nAllowedIPs = 10.8.1.%3/32\n\n")
            .arg(keyText(pub), keyText(psk))
            .arg(octet);
    }

    UdpEndpoint from;
    int octet;
    uint64_t now = 100000;
    OrvoWg::Key key{}, pub{}, psk{};
    QList<QByteArray> outbox, delivered;
    OrvoWg::Engine engine{this};
};

// The server and its clients; datagrams move when pump() runs.
struct Rig : OwgServer::Output
{
    Rig()
    {
        OrvoCrypto::randomBytes(serverKey.data(), 32),
            OrvoCrypto::x25519PublicKey(serverPub.data(), serverKey.data());
    }

    void sendDatagram(const UdpEndpoint& to, const uint8_t* d, size_t n) override
    {
        sent.append({to, QByteArray((const char*)d, int(n))});
    }
    void sendDatagrams(const UdpEndpoint& to, std::vector<uint8_t>* const* datagrams, size_t count) override
    {
        batches.append({to, int(count)});
        for (size_t i = 0; i < count; ++i)
            sendDatagram(to, datagrams[i]->data(), datagrams[i]->size());
    }
    void writePacket(const uint8_t* d, size_t n) override { tun.append(QByteArray((const char*)d, int(n))); }

    Client& add(int host, int octet)
    {
        clients.push_back(std::make_unique<Client>(host, octet));
        return *clients.back();
    }
    bool apply(const QList<Client*>& peers)
    {
        QString conf =
            QStringLiteral("[Interface]\nPrivateKey = %1\nAddress = 10.8.1.1/24\nListenPort = 51820\n%2\n")
                .arg(keyText(serverKey), obfText);
        for (Client* c : peers)
            conf += c->peerSection();
        OrvoOwg::ServerConfig config;
        std::string error;
        if (!OrvoOwg::parseServerConfig(conf.toStdString(), "", &config, &error)) return false;
        server.apply(config);
        return true;
    }
    void configureClient(Client& c, const OrvoWg::ObfParams& obf)
    {
        c.engine.configure({c.key, serverPub, c.psk, 0, obf});
    }
    void pump()
    {
        while (true) {
            bool moved = false;
            for (auto& c : clients)
                for (const QByteArray& d : std::exchange(c->outbox, {}))
                    server.receiveDatagram(bytes(d), size_t(d.size()), c->from), moved = true;
            for (const auto& [to, d] : std::exchange(sent, {})) {
                moved = true;
                for (auto& c : clients)
                    if (c->from == to) c->engine.receiveDatagram(bytes(d), size_t(d.size()));
            }
            if (!moved) return;
        }
    }
    bool connect(Client& c)
    {
        c.engine.startHandshake();
        pump();
        c.send(packet(c.octet, 1));
        pump();
        return c.engine.hasSession() && !tun.isEmpty();
    }
    QStringList status() const
    {
        return QString::fromStdString(server.statusText()).split('\n', Qt::SkipEmptyParts);
    }

    OrvoWg::Key serverKey{}, serverPub{};
    QString obfText;
    OwgServer server{this, {}};
    std::vector<std::unique_ptr<Client>> clients;
    QList<std::pair<UdpEndpoint, QByteArray>> sent;
    QList<std::pair<UdpEndpoint, int>> batches; // endpoint and datagrams of each batch sent
    QList<QByteArray> tun;
};

OrvoWg::ObfParams owgParams()
{
    OrvoWg::ObfParams o;
    o.Jc = 4, o.Jmin = 40, o.Jmax = 70, o.S1 = 15, o.S2 = 20, o.S3 = 9, o.S4 = 7;
    o.H1 = {1000, 2000}, o.H2 = {3000, 3000}, o.H3 = {4000, 4100}, o.H4 = {5000, 900000};
    o.I1 = "<b 0xf00d><r 8>";
    return o;
}

const char kOwgText[] = "Jc = 4\nJmin = 40\nJmax = 70\nS1 = 15\nS2 = 20\nS3 = 9\nS4 = 7\nH1 = 1000-2000\n"
                        "H2 = 3000\nH3 = 4000-4100\nH4 = 5000-900000\nI1 = <b 0xf00d><r 8>\n";

} // namespace

class TestOwgServer : public QObject
{
    Q_OBJECT
private slots:
    void carriesTrafficBothWays_data();
    void carriesTrafficBothWays();
    void routesByAllowedIps();
    void queuedPacketsLeaveTogether();
    void endpointFollowsAuthenticDatagrams();
    void reloadKeepsStayingSessions();
    void cookieReplyUnderLoad();
    void passiveKeepalive();
};

void TestOwgServer::carriesTrafficBothWays_data()
{
    QTest::addColumn<bool>("owg");
    QTest::newRow("plain WireGuard") << false;
    QTest::newRow("OWG obfuscation") << true;
}

void TestOwgServer::carriesTrafficBothWays()
{
    QFETCH(bool, owg);
    Rig rig;
    if (owg) rig.obfText = kOwgText;
    Client& c = rig.add(10, 9);
    QVERIFY(rig.apply({&c}));
    rig.configureClient(c, owg ? owgParams() : OrvoWg::ObfParams{});
    QCOMPARE(rig.status(), QStringList({keyText(c.pub) + "\t(none)\t0\t0\t0"}));
    QVERIFY(rig.connect(c));
    QCOMPARE(rig.tun.last(), packet(9, 1));
    rig.server.routePacket(bytes(packet(1, 9)), 30);
    rig.pump();
    QCOMPARE(c.delivered, QList<QByteArray>({packet(1, 9)}));
    const QStringList f = rig.status().value(0).split('\t');
    QCOMPARE(f.value(1), QStringLiteral("192.0.2.10:40000"));
    QVERIFY(f.value(2).toLongLong() > 1700000000);
    QVERIFY(f.value(3).toLongLong() > 0 && f.value(4).toLongLong() > 0);
}

void TestOwgServer::routesByAllowedIps()
{
    Rig rig;
    Client &a = rig.add(10, 2), &b = rig.add(11, 3);
    QVERIFY(rig.apply({&a, &b}));
    rig.configureClient(a, {}), rig.configureClient(b, {});
    QVERIFY(rig.connect(a));
    QVERIFY(rig.connect(b));
    rig.server.routePacket(bytes(packet(1, 3)), 30);
    rig.server.routePacket(bytes(packet(1, 7)), 30); // nobody's
    rig.pump();
    QCOMPARE(a.delivered.size(), 0);
    QCOMPARE(b.delivered, QList<QByteArray>({packet(1, 3)}));
    // A peer cannot speak for another peer's address.
    rig.tun.clear();
    a.send(packet(3, 1));
    rig.pump();
    QVERIFY(rig.tun.isEmpty());
}

// Packets read in one burst leave as one batch per peer, in their order; a
// peer holding a full batch sends it without waiting for the burst to end.
void TestOwgServer::queuedPacketsLeaveTogether()
{
    Rig rig;
    Client &a = rig.add(10, 2), &b = rig.add(11, 3);
    QVERIFY(rig.apply({&a, &b}));
    rig.configureClient(a, {}), rig.configureClient(b, {});
    QVERIFY(rig.connect(a));
    QVERIFY(rig.connect(b));
    rig.batches.clear();
    QList<QByteArray> toA, toB;
    for (int i = 0; i < 8; ++i) {
        QByteArray p = packet(1, i % 3 == 0 ? 3 : 2);
        p[29] = char(i); // tells them apart
        (i % 3 == 0 ? toB : toA) << p;
        rig.server.queuePacket(bytes(p), size_t(p.size()));
    }
    rig.server.queuePacket(bytes(packet(1, 7)), 30); // nobody's
    QVERIFY(rig.sent.isEmpty());
    rig.server.sendQueued();
    QCOMPARE(rig.batches, (QList<std::pair<UdpEndpoint, int>>{{b.from, 3}, {a.from, 5}}));
    rig.pump();
    QCOMPARE(a.delivered, toA);
    QCOMPARE(b.delivered, toB);

    rig.batches.clear();
    for (int i = 0; i < 130; ++i)
        rig.server.queuePacket(bytes(packet(1, 2)), 30);
    QCOMPARE(rig.batches, (QList<std::pair<UdpEndpoint, int>>{{a.from, 128}}));
    rig.server.sendQueued();
    rig.server.sendQueued(); // nothing more
    QCOMPARE(rig.batches, (QList<std::pair<UdpEndpoint, int>>{{a.from, 128}, {a.from, 2}}));
    rig.pump();
    QCOMPARE(a.delivered.size(), 5 + 130);
}

void TestOwgServer::endpointFollowsAuthenticDatagrams()
{
    Rig rig;
    Client& c = rig.add(10, 2);
    QVERIFY(rig.apply({&c}));
    rig.configureClient(c, {});
    QVERIFY(rig.connect(c));
    // The client moves: its next datagram comes from another address and port.
    c.from = endpoint(20, 50000);
    c.send(packet(2, 1));
    const QByteArray d = c.outbox.takeFirst();
    rig.server.receiveDatagram(bytes(d), size_t(d.size()), c.from);
    // Its replay from a third place is not authentic and moves nothing.
    rig.server.receiveDatagram(bytes(d), size_t(d.size()), endpoint(30, 1));
    QCOMPARE(rig.status().value(0).split('\t').value(1), QStringLiteral("192.0.2.20:50000"));
    rig.server.routePacket(bytes(packet(1, 2)), 30);
    rig.pump();
    QCOMPARE(c.delivered, QList<QByteArray>({packet(1, 2)}));
}

void TestOwgServer::reloadKeepsStayingSessions()
{
    Rig rig;
    rig.obfText = kOwgText;
    Client &a = rig.add(10, 2), &b = rig.add(11, 3), &n = rig.add(12, 4);
    QVERIFY(rig.apply({&a, &b}));
    for (Client* c : {&a, &b, &n})
        rig.configureClient(*c, owgParams());
    QVERIFY(rig.connect(a));
    QVERIFY(rig.connect(b));
    const QString before = rig.status().value(0);
    QVERIFY(rig.apply({&a, &n}));
    QCOMPARE(rig.status().value(0), before);
    QCOMPARE(rig.status().size(), 2);
    rig.tun.clear();
    a.send(packet(2, 1));
    b.send(packet(3, 1));
    rig.pump();
    QCOMPARE(rig.tun, QList<QByteArray>({packet(2, 1)}));
    QCOMPARE(a.engine.stats().handshakes, 1u);
    QVERIFY(rig.connect(n));
}

void TestOwgServer::cookieReplyUnderLoad()
{
    Rig rig;
    rig.obfText = kOwgText;
    rig.server.setLoadThreshold(0);
    Client& c = rig.add(10, 2);
    QVERIFY(rig.apply({&c}));
    rig.configureClient(c, owgParams());
    c.engine.startHandshake();
    rig.pump();
    QVERIFY(!c.engine.hasSession());
    // The retry carries mac2 from the cookie and is answered.
    c.now += 5000;
    c.engine.tick();
    rig.pump();
    QVERIFY(c.engine.hasSession());
    c.send(packet(2, 1));
    rig.pump();
    QCOMPARE(rig.tun, QList<QByteArray>({packet(2, 1)}));
}

void TestOwgServer::passiveKeepalive()
{
    Rig rig;
    Client& c = rig.add(10, 2);
    QVERIFY(rig.apply({&c}));
    rig.configureClient(c, {});
    QVERIFY(rig.connect(c));
    const qint64 rx = c.engine.stats().rxPackets;
    // Data that got no answer earns a keepalive once ten seconds passed.
    QTRY_VERIFY_WITH_TIMEOUT((rig.server.tick(), rig.pump(), c.engine.stats().rxPackets > uint64_t(rx)),
                             15000);
}

QTEST_GUILESS_MAIN(TestOwgServer)
#include "test-owg-server.moc"
