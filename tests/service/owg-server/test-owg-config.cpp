// The plane configuration: the wg-quick layout with the OWG keys, in the conf
// or in a sibling params file.
#include "service/owg-server/owg-config.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using OrvoOwg::ServerConfig;

namespace {

const char kKey[] = "YEocP4tNRV2sLaIGVcTLGOJKoKk8Tn/JhWkR3uq+Ymc=";
const char kPeer[] = "HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw=";

std::string conf(const std::string& interfaceExtra, const std::string& peerExtra = "")
{
    return std::string("[Interface]\nPrivateKey = ") + kKey + "\nAddress = 10.8.1.1/24, 2001:db8:8::1/64\n" +
           "ListenPort = 51820\n" + interfaceExtra + "\n[Peer]\nPublicKey = " + kPeer +
           "\nPresharedKey = " + kKey + "\nAllowedIPs = 10.8.1.2/32\n" + peerExtra;
}

} // namespace

class TestOwgConfig : public QObject
{
    Q_OBJECT
private slots:
    void readsServerToolLayout();
    void owgKeys();
    void refusesMalformed_data();
    void refusesMalformed();
    void paramsFileBesideConf();
    void prefixes();
};

void TestOwgConfig::readsServerToolLayout()
{
    ServerConfig c;
    std::string error;
    QVERIFY2(OrvoOwg::parseServerConfig(conf("# a comment\nPostUp = rm -rf /\n"), "", &c, &error),
             error.c_str());
    QCOMPARE(c.listenPort, uint16_t(51820));
    QCOMPARE(int(c.addresses.size()), 2);
    QCOMPARE(c.addresses[1].length, size_t(16));
    QCOMPARE(c.addresses[1].bits, 64);
    QCOMPARE(int(c.peers.size()), 1);
    QCOMPARE(c.peers[0].publicKeyText, std::string(kPeer));
    QCOMPARE(c.peers[0].allowedIps[0].bits, 32);
    // No OWG keys: plain WireGuard framing.
    QCOMPARE(c.obf.H1.lo, 1u);
    QCOMPARE(c.obf.S1, 0);
    QCOMPARE(OrvoOwg::interfaceNameOf("/opt/vpnbox/orvo/awg/awg.conf"), std::string("awg"));
}

void TestOwgConfig::owgKeys()
{
    ServerConfig c;
    std::string error;
    const std::string keys = "Jc = 5\nJmin = 50\nJmax = 1000\nS1 = 20\nS2 = 30\nS3 = 7\nS4 = 9\n"
                             "H1 = 5-100\nH2 = 2000000000\nH3 = 3000000000-3000000100\nH4 = 4294967295\n"
                             "I1 = <b 0xf00d><r 8>\n";
    QVERIFY2(OrvoOwg::parseServerConfig(conf(keys), "", &c, &error), error.c_str());
    QCOMPARE(c.obf.Jc, 5);
    QCOMPARE(c.obf.Jmax, 1000);
    QCOMPARE(c.obf.S4, 9);
    QCOMPARE(c.obf.H1.lo, 5u);
    QCOMPARE(c.obf.H1.hi, 100u);
    QCOMPARE(c.obf.H3.hi, 3000000100u);
    QCOMPARE(c.obf.H4.lo, 4294967295u);
    QCOMPARE(c.obf.I1, std::string("<b 0xf00d><r 8>"));
}

void TestOwgConfig::refusesMalformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("no private key") << QString("[Interface]\nListenPort = 1\n");
    QTest::newRow("bad key") << QString::fromStdString(conf("", "PublicKey = abc\n"));
    QTest::newRow("outside a section") << QString("PrivateKey = x\n");
    QTest::newRow("unknown section") << QString::fromStdString(conf("[Peers]\n"));
    QTest::newRow("bad port") << QString::fromStdString(conf("ListenPort = 70000\n"));
    QTest::newRow("bad address") << QString::fromStdString(conf("Address = 10.8.1.300/24\n"));
    QTest::newRow("prefix too long") << QString::fromStdString(conf("", "AllowedIPs = 10.8.1.2/33\n"));
    QTest::newRow("overlapping H") << QString::fromStdString(conf("H1 = 5-100\nH2 = 100\n"));
    QTest::newRow("H range backwards") << QString::fromStdString(conf("H1 = 100-5\n"));
    QTest::newRow("H beyond 32 bits") << QString::fromStdString(conf("H1 = 4294967296\n"));
    QTest::newRow("Jc too high") << QString::fromStdString(conf("Jc = 129\n"));
    QTest::newRow("Jmin above Jmax") << QString::fromStdString(conf("Jc = 3\nJmin = 90\nJmax = 50\n"));
    QTest::newRow("negative S") << QString::fromStdString(conf("S1 = -1\n"));
    QTest::newRow("peer twice") << QString::fromStdString(
        conf("", std::string("\n[Peer]\nPublicKey = ") + kPeer));
}

void TestOwgConfig::refusesMalformed()
{
    QFETCH(QString, text);
    ServerConfig c;
    std::string error;
    QVERIFY(!OrvoOwg::parseServerConfig(text.toStdString(), "", &c, &error));
    QVERIFY(!error.empty());
}

// What the server tool writes today: the OWG keys in "params" beside the conf;
// the conf's own keys win.
void TestOwgConfig::paramsFileBesideConf()
{
    QTemporaryDir dir;
    std::ofstream(dir.filePath("awg.conf").toStdString()) << conf("S2 = 44\n");
    std::ofstream(dir.filePath("params").toStdString())
        << "Jc=3\nJmin=50\nJmax=1000\nS1=15\nS2=16\nH1=7\nH4=9-12\n";
    ServerConfig c;
    std::string error;
    QVERIFY2(OrvoOwg::readServerConfig(dir.filePath("awg.conf").toStdString(), &c, &error), error.c_str());
    QCOMPARE(c.obf.Jc, 3);
    QCOMPARE(c.obf.S1, 15);
    QCOMPARE(c.obf.S2, 44);
    QCOMPARE(c.obf.H4.hi, 12u);
    QVERIFY(!OrvoOwg::readServerConfig(dir.filePath("none.conf").toStdString(), &c, &error));
}

void TestOwgConfig::prefixes()
{
    OrvoOwg::IpPrefix p;
    QVERIFY(OrvoOwg::parseIpPrefix("10.8.1.77/25", &p));
    const uint8_t in[4] = {10, 8, 1, 3}, out[4] = {10, 8, 1, 200};
    QVERIFY(p.contains(in, 4));
    QVERIFY(!p.contains(out, 4));
    QCOMPARE(p.network().address[3], uint8_t(0));
    QVERIFY(OrvoOwg::parseIpPrefix("2001:db8::/32", &p));
    uint8_t v6[16] = {0x20, 0x01, 0x0d, 0xb8, 9};
    QVERIFY(p.contains(v6, 16));
    QVERIFY(!p.contains(in, 4));
    QVERIFY(OrvoOwg::parseIpPrefix("0.0.0.0/0", &p));
    QVERIFY(p.contains(out, 4));
}

QTEST_GUILESS_MAIN(TestOwgConfig)
#include "test-owg-config.moc"
