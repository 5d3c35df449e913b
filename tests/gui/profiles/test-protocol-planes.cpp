// The protocol catalogue and the plane rules: detection, withPlane, and the clear,
// sweep, successor and switch tables over profile objects.
#include "gui/profiles/json-helpers.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QJsonDocument>
#include <QTest>

using OrvoTest::json;

namespace {

// An awg server (flat keys on 10.8.2.) that also holds a wireguard snapshot and xray, openvpn and ipsec keys.
const char* const kBoth =
    R"({"protocol":"wireguard","deviceIpv4Address":"10.8.2.2/32","privateKey":"A","Jc":4,
    "awgInstalled":true,"wgInstalled":true,"serverName":"S",
    "plane_awg":{"deviceIpv4Address":"10.8.2.2/32","privateKey":"A","Jc":4,"awgInstalled":true},
    "plane_wireguard":{"deviceIpv4Address":"10.8.1.2/32","privateKey":"W","wgInstalled":true},
    "xrayProtocol":"vless","xrayUuid":"u","xrayPublicKey":"k","xrayServerPort":443,"xrayFlow":"f",
    "ovpnInstalled":true,"ovpnCaCert":"c","ovpnClientCert":"cc","ovpnClientKey":"ck","ovpnServerPort":1194,
    "ipsecInstalled":true,"ipsecUser":"u","ipsecPass":"p"})";

} // namespace

// Checks the rules that read and rewrite a profile object holding several protocols at once. One
// plane's keys lie flat at the top level, while snapshots sit under keys such as plane_awg and
// plane_wireguard, so much of the testing is about whose flat keys are present and what may be
// overwritten or removed. Most rewriting tests start from kBoth, whose stored protocol is
// wireguard although its flat keys are the awg ones. Whole objects are compared, so a key that is
// wrongly kept, lost or changed fails the row. The tables call the same helpers to build some
// expectations, so a change in those helpers moves both sides.
class TestProtocolPlanes : public QObject
{
    Q_OBJECT

private slots:
    void catalogue();
    void planeKeyList();
    void installed_data();
    void installed();
    void udpAndNames_data();
    void udpAndNames();
    void withPlane_data();
    void withPlane();
    void dropsAndSuccessor_data();
    void dropsAndSuccessor();
    void prepareSwitch_data();
    void prepareSwitch();
};

void TestProtocolPlanes::catalogue()
{
    const QList<ProtocolInfo> list = protoCatalogue();
    QStringList ids, titles;
    for (const ProtocolInfo& info : list) {
        ids << info.id;
        titles << info.title;
    }
    QCOMPARE(ids, QStringList({"awg", "wireguard", "xray", "ipsec", "openvpn"}));
    QCOMPARE(titles, QStringList({"OWG", "WireGuard", "XRay", "IPsec", "OpenVPN"}));
    QVERIFY(list.at(1).description.startsWith("WireGuard - popular"));
    // Titles are looked up by exact id: "xray" gives "XRay", while "Xray" matches nothing and
    // comes back as it was passed in.
    QCOMPARE(protoTitle("xray"), QStringLiteral("XRay"));
    QCOMPARE(protoTitle("Xray"), QStringLiteral("Xray"));
    // A profile with no protocol key means awg, which is why other tests treat removing that key
    // as a return to awg.
    QCOMPARE(protocolOf({}), QStringLiteral("awg"));
    QCOMPARE(protocolOf(json(R"({"protocol":""})")), QStringLiteral("awg"));
    QCOMPARE(protocolOf(json(R"({"protocol":"openvpn"})")), QStringLiteral("openvpn"));
}

void TestProtocolPlanes::planeKeyList()
{
    const QStringList keys = planeKeys();
    QCOMPARE(keys.size(), 32);
    // Putting the keys in a set drops repeats, so a size still at 32 proves that there are no
    // duplicates.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 32);
    QCOMPARE(keys.first(), QStringLiteral("serverIpv4AddrIn"));
    // The OWG parameters must form one unbroken run in their own order: 19 keys from index 11 to
    // 29, leaving indexes 30 and 31 for the two keys that follow.
    QCOMPARE(keys.mid(11, 19), owgParameterKeys());
    QCOMPARE(keys.last(), QStringLiteral("wgInstalled"));
}

void TestProtocolPlanes::installed_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("installed");

    // Presence of the snapshot key is enough, even when the object under it holds nothing.
    QTest::newRow("awg empty snapshot") << json(R"({"plane_awg":{}})") << "awg" << true;
    QTest::newRow("awg flat") << json(R"({"privateKey":"","Jc":0})") << "awg" << true;
    // Without a snapshot, a private key alone does not identify awg, because wireguard uses the
    // same flat key; Jc tells them apart.
    QTest::newRow("awg without Jc") << json(R"({"privateKey":"k"})") << "awg" << false;
    // The snapshot is not even an object here, which shows that only the presence of the key
    // counts.
    QTest::newRow("wg snapshot") << json(R"({"plane_wireguard":1})") << "wireguard" << true;
    QTest::newRow("wg marker") << json(R"({"wgInstalled":true,"privateKey":"k"})") << "wireguard" << true;
    // The marker has to be a JSON boolean; the text "true" does not count.
    QTest::newRow("wg marker as text")
        << json(R"({"wgInstalled":"true","privateKey":"k"})") << "wireguard" << false;
    QTest::newRow("xray reality") << json(R"({"xrayUuid":"u","xrayPublicKey":""})") << "xray" << true;
    // A vless profile needs the public key as well as the uuid, while the hysteria row below is
    // installed on its xrayProtocol alone.
    QTest::newRow("xray vless no key")
        << json(R"({"xrayUuid":"u","xrayProtocol":"vless"})") << "xray" << false;
    QTest::newRow("xray hysteria") << json(R"({"xrayProtocol":"hysteria"})") << "xray" << true;
    // The xrayProtocol value is matched with its case, so "Trojan" is not recognised.
    QTest::newRow("xray Trojan case") << json(R"({"xrayProtocol":"Trojan"})") << "xray" << false;
    QTest::newRow("openvpn") << json(R"({"ovpnInstalled":true,"ovpnCaCert":""})") << "openvpn" << true;
    QTest::newRow("openvpn no marker") << json(R"({"ovpnCaCert":"c"})") << "openvpn" << false;
    QTest::newRow("ipsec") << json(R"({"ipsecInstalled":true,"ipsecUser":"u"})") << "ipsec" << true;
    // Ids are case-sensitive too: kBoth holds a full awg plane, yet "AWG" is not installed.
    QTest::newRow("unknown") << json(kBoth) << "AWG" << false;
}

void TestProtocolPlanes::installed()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, id);
    QFETCH(bool, installed);
    QCOMPARE(isProtocolInstalled(profile, id), installed);
}

void TestProtocolPlanes::udpAndNames_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("xrayName");

    QTest::newRow("empty") << QJsonObject() << true << "VLESS";
    QTest::newRow("ipsec") << json(R"({"protocol":"ipsec"})") << true << "VLESS";
    QTest::newRow("openvpn default") << json(R"({"protocol":"openvpn"})") << false << "VLESS";
    // Only the lower-case "udp" in the next row switches openvpn to UDP; a missing transport or
    // "UDP" counts as not UDP.
    QTest::newRow("openvpn UDP") << json(R"({"protocol":"openvpn","ovpnTransport":"UDP"})") << false
                                 << "VLESS";
    QTest::newRow("openvpn udp") << json(R"({"protocol":"openvpn","ovpnTransport":"udp"})") << true
                                 << "VLESS";
    QTest::newRow("reality") << json(R"({"protocol":"xray","xrayPublicKey":"k"})") << false
                             << "VLESS · Reality";
    QTest::newRow("hysteria") << json(R"({"protocol":"xray","xrayProtocol":"hysteria"})") << true
                              << "Hysteria2";
    // The two functions treat case differently: "HYSTERIA" still displays as Hysteria2 but is not
    // taken for a UDP profile.
    QTest::newRow("HYSTERIA") << json(R"({"protocol":"xray","xrayProtocol":"HYSTERIA"})") << false
                              << "Hysteria2";
    QTest::newRow("vmess") << json(R"({"protocol":"xray","xrayProtocol":"vmess"})") << false << "VMess";
    QTest::newRow("ss") << json(R"({"protocol":"xray","xrayProtocol":"shadowsocks"})") << false
                        << "Shadowsocks";
    // The display name does not look at the stored protocol, so a profile without xray keys still
    // gives "VLESS". An unknown protocol counts as not UDP.
    QTest::newRow("other protocol") << json(R"({"protocol":"tor"})") << false << "VLESS";
}

void TestProtocolPlanes::udpAndNames()
{
    QFETCH(QJsonObject, profile);
    QFETCH(bool, udp);
    QFETCH(QString, xrayName);
    QCOMPARE(isUdpProfile(profile), udp);
    QCOMPARE(xrayDisplayName(profile), xrayName);
}

void TestProtocolPlanes::withPlane_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QJsonObject>("out");

    // The overlay replaces only keys that the snapshot has: the address and private key change,
    // while Jc stays 4 and awgInstalled stays true from the awg plane.
    QJsonObject wireguard = json(kBoth);
    wireguard.insert("deviceIpv4Address", "10.8.1.2/32");
    wireguard.insert("privateKey", "W");
    QTest::newRow("wireguard snapshot laid over") << json(kBoth) << "wireguard" << true << wireguard;
    // The flat keys of kBoth already equal plane_awg, so laying that snapshot over them changes
    // nothing and only the protocol key goes.
    QJsonObject awg = json(kBoth);
    awg.remove("protocol");
    QTest::newRow("awg drops protocol") << json(kBoth) << "awg" << true << awg;
    QTest::newRow("awg without snapshot")
        << json(R"({"protocol":"xray","privateKey":"A"})") << "awg" << true << json(R"({"privateKey":"A"})");
    // There is no plane_xray in this profile, so the flat keys stay as they are and only the
    // protocol changes.
    QJsonObject xray = json(kBoth);
    xray.insert("protocol", "xray");
    QTest::newRow("xray sets protocol") << json(kBoth) << "xray" << true << xray;
    QTest::newRow("empty id") << json(kBoth) << "" << false << json(R"({"untouched":1})");
    QTest::newRow("empty profile") << QJsonObject() << "awg" << false << json(R"({"untouched":1})");
}

void TestProtocolPlanes::withPlane()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, id);
    QFETCH(bool, ok);
    QFETCH(QJsonObject, out);
    // The seed key shows what happens to the output argument: a successful call must replace the
    // object completely, and a failed one must leave it as it was.
    QJsonObject got = json(R"({"untouched":1})");
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::withPlane(profile, id, got), ok);
    QCOMPARE(got, out);
}

void TestProtocolPlanes::dropsAndSuccessor_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("sweep");
    QTest::addColumn<QStringList>("removed");
    // These are inserted after the removals. Some rows restate a key whose value does not change,
    // such as ovpnServerPort, to spell out that it survives.
    QTest::addColumn<QJsonObject>("changed"); // keys set afterwards

    const QJsonObject both = json(kBoth);
    const QStringList planeKeyList = planeKeys();
    // Taking the plane keys that kBoth really has keeps this list in step with planeKeys() when
    // keys are added there.
    QStringList awgFlat;
    for (const QString& key : planeKeyList) {
        if (both.contains(key)) awgFlat << key;
    }
    // protocol "wireguard" is active: clearing it moves to the awg snapshot, stored explicitly.
    QTest::newRow("clear wireguard, awg successor")
        << both << "wireguard" << false << QStringList{"plane_wireguard"}
        << json(
               R"({"protocol":"awg","deviceIpv4Address":"10.8.2.2/32","privateKey":"A","Jc":4,"awgInstalled":true})");
    // The flat keys are the awg plane, so they go too; awg was not the stored protocol: no successor step.
    QTest::newRow("clear awg, not active") << both << "awg" << false << QStringList{"plane_awg"} + awgFlat
                                           << json(R"({"protocol":"wireguard"})");
    // Awg is active here only by default. The successor step goes by the stored protocol key, so
    // the wireguard snapshot is not brought forward.
    QJsonObject awgActive = both;
    awgActive.remove("protocol");
    QTest::newRow("clear awg with protocol absent takes no successor")
        << awgActive << "awg" << false << QStringList{"plane_awg"} + awgFlat << QJsonObject();
    QJsonObject xrayActive = both;
    xrayActive.insert("protocol", "xray");
    // Clearing keeps the xray keys, and the return to awg is made by removing the protocol key,
    // unlike the wireguard rows, which store "awg" explicitly.
    QTest::newRow("clear xray drops nothing, back to awg")
        << xrayActive << "xray" << false << QStringList{"protocol"} << QJsonObject();
    // Clearing openvpn takes the certificates, the client key and the marker but leaves the server
    // port; the sweep below takes the port as well.
    QTest::newRow("clear openvpn") << both << "openvpn" << false
                                   << QStringList{"ovpnCaCert", "ovpnClientCert", "ovpnClientKey",
                                                  "ovpnInstalled"}
                                   << json(R"({"ovpnServerPort":1194})");
    QTest::newRow("sweep openvpn") << both << "openvpn" << true
                                   << QStringList{"ovpnCaCert", "ovpnClientCert", "ovpnClientKey",
                                                  "ovpnInstalled", "ovpnServerPort"}
                                   << QJsonObject();
    QTest::newRow("sweep xray keeps xrayProtocol")
        << xrayActive << "xray" << true
        << QStringList{"protocol", "xrayUuid", "xrayPublicKey", "xrayServerPort", "xrayFlow"}
        << json(R"({"xrayProtocol":"vless"})");
    QTest::newRow("sweep ipsec") << both << "ipsec" << true
                                 << QStringList{"ipsecInstalled", "ipsecUser", "ipsecPass"} << QJsonObject();
    QTest::newRow("sweep wireguard") << both << "wireguard" << true << QStringList{"plane_wireguard"}
                                     << json(R"({"protocol":"awg"})");
    // After a WireGuard install the flat keys are WireGuard's: they go, the server's own keys stay.
    const QJsonObject wgFlat = json(
        R"({"serverIpv4AddrIn":"198.51.100.4","serverName":"Lab","sshUser":"root","sshPort":2222,
        "sshPassword":"pw","deviceIpv4Address":"10.8.1.2/32","privateKey":"W","serverPort":51820,
        "wgInstalled":true,"awgInstalled":true,"plane_awg":{"deviceIpv4Address":"10.8.2.2/32"},
        "plane_wireguard":{"deviceIpv4Address":"10.8.1.2/32","privateKey":"W"}})");
    // serverIpv4AddrIn is the first entry of planeKeys() yet is missing from this list: it belongs
    // to the server, like the name and SSH keys, and must outlive its planes. The awgInstalled
    // marker goes along with the flat keys, while plane_awg stays.
    const QStringList wgGone{"plane_wireguard", "deviceIpv4Address", "privateKey",
                             "serverPort",      "wgInstalled",       "awgInstalled"};
    QTest::newRow("sweep flat wireguard keeps the server's own keys")
        << wgFlat << "wireguard" << true << wgGone << QJsonObject();
    // Clear and sweep must agree for wireguard. No protocol is stored, so plane_awg is not laid
    // over the emptied flat keys.
    QTest::newRow("clear flat wireguard keeps the server's own keys")
        << wgFlat << "wireguard" << false << wgGone << QJsonObject();
}

void TestProtocolPlanes::dropsAndSuccessor()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, id);
    QFETCH(bool, sweep);
    QFETCH(QStringList, removed);
    QFETCH(QJsonObject, changed);
    // The copy has to be taken before the drop, which edits the profile in place.
    QJsonObject expected = profile;
    for (const QString& key : removed)
        expected.remove(key);
    for (auto it = changed.begin(); it != changed.end(); ++it)
        expected.insert(it.key(), it.value());
    if (sweep)
        dropProtoKeys(profile, id);
    else
        dropProtoProfile(profile, id);
    // The successor step works on what the drop left behind, so the comparison covers both calls
    // in that order.
    applySuccessor(profile, id);
    QCOMPARE(profile, expected);
}

void TestProtocolPlanes::prepareSwitch_data()
{
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("step");
    QTest::addColumn<QJsonObject>("after");

    const QJsonObject both = json(kBoth);
    QJsonObject onWireguard = both;
    // Overlaying leaves the awg-only flat keys in place, so the expected profile is a mix of both
    // planes and not a pure wireguard one.
    applyJsonOverlay(onWireguard, both.value("plane_wireguard").toObject());
    QTest::newRow("snapshot laid over")
        << both << "wireguard" << true << int(SwitchStep::Switch) << onWireguard;
    QTest::newRow("no snapshot, flat plane matches")
        << json(R"({"wgInstalled":true,"privateKey":"k","deviceIpv4Address":"10.8.1.9"})") << "wireguard"
        << true << int(SwitchStep::Switch)
        << json(R"({"wgInstalled":true,"privateKey":"k","deviceIpv4Address":"10.8.1.9"})");
    // Here the flat address is in the 10.8.2. range, which is awg's, so the wireguard marker is
    // taken as stale: it is removed and the rest of the profile is kept, even though the caller
    // passed usable as true.
    QTest::newRow("stale wireguard marker")
        << json(R"({"wgInstalled":true,"privateKey":"k","deviceIpv4Address":"10.8.2.9"})") << "wireguard"
        << true << int(SwitchStep::StaleMarker)
        << json(R"({"privateKey":"k","deviceIpv4Address":"10.8.2.9"})");
    // An empty snapshot is enough for isProtocolInstalled but not for a switch: the marker goes
    // and the snapshot stays.
    QTest::newRow("stale awg marker") << json(R"({"awgInstalled":true,"plane_awg":{}})") << "awg" << true
                                      << int(SwitchStep::StaleMarker) << json(R"({"plane_awg":{}})");
    // The stored protocol is still wireguard afterwards, so a Switch result does not mean that the
    // new protocol has been written.
    QTest::newRow("xray usable") << both << "xray" << true << int(SwitchStep::Switch) << both;
    // The usable argument decides here: kBoth has the ipsec marker and user, yet false gives
    // NeedsInstall and leaves the profile unchanged.
    QTest::newRow("ipsec not usable") << both << "ipsec" << false << int(SwitchStep::NeedsInstall) << both;
}

void TestProtocolPlanes::prepareSwitch()
{
    QFETCH(QJsonObject, profile);
    QFETCH(QString, id);
    QFETCH(bool, usable);
    QFETCH(int, step);
    QFETCH(QJsonObject, after);
    // QFETCH made a local copy, so the in-place edit does not reach the table. Both the returned
    // step and the edited profile are checked, since either could be wrong alone.
    QCOMPARE(int(::prepareSwitch(profile, id, usable)), step);
    QCOMPARE(profile, after);
}

// The generated main creates no GUI application, so these tests run without a display. The class
// is declared in a .cpp file, so the .moc include below is needed to bring in its meta-object
// code.
QTEST_GUILESS_MAIN(TestProtocolPlanes)
#include "test-protocol-planes.moc"
