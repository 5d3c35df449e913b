// What a share hands over: a separate user's profile from the server file and
// the add answer, and a copy of the owner's access for one protocol. Neither
// carries SSH credentials or another protocol's keys.
#include "gui/profiles/ovpn-import.h"
#include "gui/profiles/protocol-planes.h"
#include "gui/provisioning/shared-client-config.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Invalid JSON gives a null document and so an empty object. A typo in a literal therefore
// surfaces as a failed comparison in a test, not as a parse error.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// An owner's server file with every protocol installed and an OWG snapshot.
QJsonObject serverFile()
{
    // Secrets of the owner start with OWNER because verifyNothingOfTheOwner searches for that
    // prefix; a new one needs it too. WireGuard sits at the top level with port 51821 and OWG in
    // plane_awg with 51820, so the values show which place was read.
    return json(R"({
        "serverIpv4AddrIn":"192.0.2.10","serverName":"Home","sshUser":"root","sshPort":22,"sshPassword":"pw",
        "privateKey":"OWNER-WG","serverPublicKey":"SERVER-WG","serverPort":51821,"deviceIpv4Address":"10.8.1.2/32",
        "wgInstalled":true,"killSwitchEnabled":true,
        "plane_awg":{"serverIpv4AddrIn":"192.0.2.10","serverPublicKey":"SERVER-AWG","serverPort":51820,
            "privateKey":"OWNER-AWG","serverPskKey":"OWNER-PSK","deviceIpv4Address":"10.8.2.2/32","deviceMTU":1280,
            "primaryDnsServer":"9.9.9.9","Jc":4,"Jmin":50,"Jmax":1000,"S1":20,"S2":30,"S3":40,"S4":50,
            "H1":"1","H2":"2","H3":"3","H4":"4","I1":"<b 0x01>","I2":"<r 8>","I3":"i3","I4":"i4","I5":"i5",
            "header_protection_key":"hp","random_trailers":true,"content_padding_addition":"16","awgInstalled":true},
        "xrayServerPort":443,"xrayUuid":"OWNER-UUID","xrayFlow":"xtls-rprx-vision","xraySni":"www.example.com",
        "xrayPublicKey":"REALITY-PUB","xrayShortId":"ab",
        "ovpnInstalled":true,"ovpnServerPort":1194,"ovpnTransport":"tcp","ovpnCaCert":"CA","ovpnClientCert":"OWNER-CERT",
        "ovpnClientKey":"OWNER-KEY","ovpnTaKey":"TA",
        "ipsecInstalled":true,"ipsecUser":"owner","ipsecPass":"OWNER-IPSEC","ipsecCaCert":"IPSEC-CA"})");
}

// The add answer uses its own member names: presharedKey ends up as serverPskKey, address as
// deviceIpv4Address and gateway as serverIpv4Gateway. id and publicKey must not reach the profile.
const QJsonObject kPeer = json(R"({"id":"anna","privateKey":"ANNA","presharedKey":"ANNA-PSK",
    "address":"10.8.2.3/32","gateway":"10.8.2.1","publicKey":"ANNA-PUB"})");

// No member of the result holds one of the owner's secrets or SSH members.
void verifyNothingOfTheOwner(const QJsonObject& profile)
{
    // Searching the serialised text covers member names and nested objects as well as top-level
    // values.
    const QString text = QString::fromUtf8(QJsonDocument(profile).toJson());
    // The match is case-sensitive: "pw" is the SSH password's value, while "ssh" catches the names
    // sshUser, sshPort and sshPassword. Values given to the new user must contain none of the
    // three strings.
    for (const char* secret : {"OWNER", "pw", "ssh"})
        QVERIFY2(!text.contains(QLatin1String(secret)), qPrintable(text));
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data only fills the table for the
// slot of the same name, which then runs once per row.
class TestSharedClientConfig : public QObject
{
    Q_OBJECT
private slots:
    void owgUserCarriesEveryObfuscationMember();
    void wireGuardUserFromTheTopLevel();
    void xrayFlow_data();
    void xrayFlow();
    void openVpnUserGetsNoOwnerIdentity();
    void ipsecUser();
    void dnsAndKillSwitchDefaults();
    void tagBlocks_data();
    void tagBlocks();
    void copyHoldsOnlyTheSharedProtocol_data();
    void copyHoldsOnlyTheSharedProtocol();
    void fullAccessKeepsSsh();
};

void TestSharedClientConfig::owgUserCarriesEveryObfuscationMember()
{
    // Whole JSON values are compared, so a number must stay a number and a bool a bool. A key
    // missing on both sides also compares equal, so a key added to owgParameterKeys needs a value
    // in serverFile to be tested here.
    const QJsonObject source = planeConfig(serverFile(), "awg");
    const QJsonObject profile = buildSharedClientConfig("awg", source, kPeer);
    for (const QString& key : owgParameterKeys())
        QVERIFY2(profile.value(key) == source.value(key), qPrintable(key));
    QCOMPARE(profile.value("serverPublicKey").toString(), QString("SERVER-AWG"));
    // 51820 is the port inside plane_awg; the top level would have given 51821.
    QCOMPARE(profile.value("serverPort").toInt(), 51820);
    QCOMPARE(profile.value("privateKey").toString(), QString("ANNA"));
    QCOMPARE(profile.value("serverPskKey").toString(), QString("ANNA-PSK"));
    QCOMPARE(profile.value("deviceIpv4Address").toString(), QString("10.8.2.3/32"));
    QCOMPARE(profile.value("serverIpv4Gateway").toString(), QString("10.8.2.1"));
    // Neither the server file nor the answer holds a keepalive, so the builder supplies this
    // value, as a string and not a number.
    QCOMPARE(profile.value("persistentKeepalive").toString(), QString("25"));
    QCOMPARE(profile.value("primaryDnsServer").toString(), QString("9.9.9.9"));
    QVERIFY(profile.value("awgInstalled").toBool());
    // An OWG profile is the one without a protocol member; the WireGuard, Xray and OpenVPN
    // profiles name theirs.
    QVERIFY(!profile.contains("protocol"));
    QVERIFY(!profile.contains("publicKey") && !profile.contains("id"));
    verifyNothingOfTheOwner(profile);
}

void TestSharedClientConfig::wireGuardUserFromTheTopLevel()
{
    const QJsonObject file = serverFile();
    const QJsonObject profile = buildSharedClientConfig("wireguard", planeConfig(file, "wireguard"), kPeer);
    QCOMPARE(profile.value("protocol").toString(), QString("wireguard"));
    QCOMPARE(profile.value("serverPublicKey").toString(), QString("SERVER-WG"));
    QVERIFY(profile.value("wgInstalled").toBool());
    // The file holds the Xray and OpenVPN members beside the WireGuard ones at the top level, so
    // they have to be filtered out on the way.
    QVERIFY(!profile.contains("Jc") && !profile.contains("xrayUuid") && !profile.contains("ovpnCaCert"));
    QVERIFY(profile.value("killSwitchEnabled").toBool());
    verifyNothingOfTheOwner(profile);
}

void TestSharedClientConfig::xrayFlow_data()
{
    QTest::addColumn<QString>("resultFlow");
    QTest::addColumn<QString>("fileFlow");
    // A marker is needed because an empty string could not tell a missing member from one that is
    // present but empty.
    QTest::addColumn<QString>("flow"); // "-" for no member
    QTest::newRow("from the answer") << "xtls-rprx-vision"
                                     << ""
                                     << "xtls-rprx-vision";
    QTest::newRow("from the file") << ""
                                   << "file-flow"
                                   << "file-flow";
    QTest::newRow("neither") << ""
                             << ""
                             << "-";
}

void TestSharedClientConfig::xrayFlow()
{
    QFETCH(QString, resultFlow);
    QFETCH(QString, fileFlow);
    QFETCH(QString, flow);
    QJsonObject file = serverFile();
    // The fixture has a flow of its own, which would otherwise fill in for the row that expects
    // none.
    file.remove("xrayFlow");
    // An empty column leaves the member out of the input instead of storing an empty string.
    if (!fileFlow.isEmpty()) file.insert("xrayFlow", fileFlow);
    QJsonObject result{{"id", "anna"}, {"uuid", "ANNA-UUID"}};
    if (!resultFlow.isEmpty()) result.insert("flow", resultFlow);
    const QJsonObject profile = buildSharedClientConfig("xray", file, result);
    QCOMPARE(profile.value("protocol").toString(), QString("xray"));
    QCOMPARE(profile.value("xrayUuid").toString(), QString("ANNA-UUID"));
    QCOMPARE(profile.value("xrayPublicKey").toString(), QString("REALITY-PUB"));
    QCOMPARE(profile.contains("xrayFlow"), flow != "-");
    // Skipped for "-", where a missing member would read as an empty string and never equal the
    // marker.
    if (flow != "-") QCOMPARE(profile.value("xrayFlow").toString(), flow);
    verifyNothingOfTheOwner(profile);
}

void TestSharedClientConfig::openVpnUserGetsNoOwnerIdentity()
{
    // The spaces around CA2 must be trimmed, and the value differs from the file's "CA" to show
    // that the certificate comes from this text.
    const QByteArray text =
        "client\n<ca>\n CA2 \n</ca>\n<cert>\nANNA-CERT\n</cert>\n<key>\nANNA-KEY\n</key>\n";
    const QJsonObject result{{"id", "anna"}, {"ovpnBase64", QString::fromLatin1(text.toBase64())}};
    const QJsonObject profile = buildSharedClientConfig("openvpn", serverFile(), result);
    QCOMPARE(profile.value("protocol").toString(), QString("openvpn"));
    QCOMPARE(profile.value("ovpnCaCert").toString(), QString("CA2"));
    QCOMPARE(profile.value("ovpnClientCert").toString(), QString("ANNA-CERT"));
    QCOMPARE(profile.value("ovpnClientKey").toString(), QString("ANNA-KEY"));
    // Comparing JSON values requires the member to be present and empty, as a missing one would be
    // undefined. The file's "TA" must not fill the gap.
    QCOMPARE(profile.value("ovpnTaKey"), QJsonValue(QString())); // no tls-auth block
    // The text has no proto line, so the transport is taken from the server file.
    QCOMPARE(profile.value("ovpnTransport").toString(), QString("tcp"));
    QCOMPARE(profile.value("xrayPublicKey").toString(), QString("REALITY-PUB"));
    // The REALITY public key belongs to the server and is handed on, but the UUID and the flow in
    // the file are the owner's.
    QVERIFY(!profile.contains("xrayUuid") && !profile.contains("xrayFlow"));
    verifyNothingOfTheOwner(profile);

    // A server that issues a transport identity with the user hands that one out.
    QJsonObject withUuid = result;
    withUuid.insert("uuid", "ANNA-UUID");
    QCOMPARE(buildSharedClientConfig("openvpn", serverFile(), withUuid).value("xrayUuid").toString(),
             QString("ANNA-UUID"));
}

void TestSharedClientConfig::ipsecUser()
{
    const QJsonObject profile = buildSharedClientConfig(
        "ipsec", serverFile(),
        QJsonObject{{"id", "anna"}, {"ipsecUser", "anna"}, {"ipsecPass", "ANNA-PASS"}});
    QCOMPARE(profile.value("ipsecCaCert").toString(), QString("IPSEC-CA"));
    QCOMPARE(profile.value("ipsecPass").toString(), QString("ANNA-PASS"));
    // The CA certificate comes from the file, yet the installed flag beside it is not taken over,
    // unlike awgInstalled and wgInstalled in the profiles above.
    QVERIFY(!profile.contains("ipsecInstalled"));
    verifyNothingOfTheOwner(profile);
}

void TestSharedClientConfig::dnsAndKillSwitchDefaults()
{
    const QJsonObject result{{"uuid", "u"}};
    QJsonObject profile = buildSharedClientConfig("xray", QJsonObject{}, result);
    QCOMPARE(profile.value("primaryDnsServer").toString(), QString("1.1.1.1"));
    QCOMPARE(profile.value("secondaryDnsServer").toString(), QString("1.0.0.1"));
    // toBool() would also return false for a missing member; comparing the value proves that false
    // is written out.
    QCOMPARE(profile.value("killSwitchEnabled"), QJsonValue(false));
    profile = buildSharedClientConfig(
        "xray", json(R"({"primaryDnsServer":"8.8.8.8","killSwitchEnabled":true})"), result);
    QCOMPARE(profile.value("primaryDnsServer").toString(), QString("8.8.8.8"));
    QCOMPARE(profile.value("secondaryDnsServer").toString(), QString("1.0.0.1"));
    QCOMPARE(profile.value("killSwitchEnabled"), QJsonValue(true));
}

void TestSharedClientConfig::tagBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("block");
    // Only the ends are trimmed; the space inside "x y" stays.
    QTest::newRow("trimmed") << "<ca>\n  x y \n</ca>"
                             << "x y";
    QTest::newRow("first of two") << "<ca>a</ca><ca>b</ca>"
                                  << "a";
    QTest::newRow("no closing") << "<ca>a"
                                << "";
    // A closing tag counts only after the opening one. Here it stands at 0 and the opening tag at
    // 6, so there is no block.
    QTest::newRow("closing first") << "</ca>a<ca>"
                                   << "";
    QTest::newRow("case-sensitive") << "<CA>a</CA>"
                                    << "";
    // An empty block gives the same result as a missing one.
    QTest::newRow("empty") << "<ca></ca>"
                           << "";
}

void TestSharedClientConfig::tagBlocks()
{
    QFETCH(QString, text);
    QFETCH(QString, block);
    QCOMPARE(tagBlock(text, "ca"), block);
}

// A copy keeps what connects on the shared protocol and nothing of the others.
void TestSharedClientConfig::copyHoldsOnlyTheSharedProtocol_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // Added to the absent list of each row: a plane left in the copy would carry a second
    // protocol's keys along.
    const QStringList others = {"sshUser", "sshPort", "sshPassword", "plane_awg", "plane_wireguard"};
    // privateKey and Jc are expected at the top level while plane_awg is absent, so the plane's
    // members have to be lifted out of it.
    QTest::newRow("awg") << "awg"
                         << QStringList{"privateKey", "Jc", "S3", "I5", "random_trailers", "awgInstalled"}
                         << others + QStringList{"xrayUuid", "ovpnClientKey", "ipsecPass", "protocol",
                                                 "wgInstalled"};
    QTest::newRow("wireguard") << "wireguard" << QStringList{"privateKey", "wgInstalled", "protocol"}
                               << others + QStringList{"Jc", "xrayUuid", "ovpnClientKey", "ipsecPass"};
    QTest::newRow("xray") << "xray" << QStringList{"xrayUuid", "xrayPublicKey", "serverIpv4AddrIn"}
                          << others + QStringList{"privateKey", "Jc", "ovpnClientKey", "ipsecPass"};
    QTest::newRow("ipsec") << "ipsec" << QStringList{"ipsecUser", "ipsecPass", "ipsecCaCert"}
                           << others + QStringList{"privateKey", "xrayUuid", "ovpnClientKey"};
    // The fixture's transport is tcp, for which the copy also needs the Xray identity.
    QTest::newRow("openvpn over reality")
        << "openvpn" << QStringList{"ovpnClientKey", "ovpnInstalled", "xrayUuid"}
        << others + QStringList{"privateKey", "Jc", "ipsecPass"};
}

void TestSharedClientConfig::copyHoldsOnlyTheSharedProtocol()
{
    QFETCH(QString, protocol);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const QJsonObject copy = copyShareConfig(serverFile(), protocol);
    for (const QString& key : present)
        QVERIFY2(copy.contains(key), qPrintable(key));
    for (const QString& key : absent)
        QVERIFY2(!copy.contains(key), qPrintable(key));
    // plane_awg has neither serverName nor killSwitchEnabled, so in the awg row both must be taken
    // from the top level.
    QCOMPARE(copy.value("serverName").toString(), QString("Home"));
    QVERIFY(copy.value("killSwitchEnabled").toBool());
    // Presence alone proves little here, since the top level has a privateKey too: OWNER-WG, which
    // belongs to WireGuard.
    if (protocol == "awg") QCOMPARE(copy.value("privateKey").toString(), QString("OWNER-AWG"));
}

void TestSharedClientConfig::fullAccessKeepsSsh()
{
    // With full access the file comes back unchanged, planes and SSH members included.
    QCOMPARE(shareJson(serverFile(), true), serverFile());
    const QJsonObject without = shareJson(serverFile(), false);
    QVERIFY(!without.contains("sshUser") && !without.contains("sshPort") && !without.contains("sshPassword"));
    // The size shows that exactly the three SSH members went and no other top-level member with
    // them.
    QCOMPARE(without.size(), serverFile().size() - 3);

    QJsonObject udp = serverFile();
    // insert replaces the fixture's "tcp", the value that keeps xrayUuid in the table row for
    // OpenVPN.
    udp.insert("ovpnTransport", "udp");
    QVERIFY(!copyShareConfig(udp, "openvpn").contains("xrayUuid")); // no transport needed
}

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSharedClientConfig)
#include "test-shared-client-config.moc"
