// The set-up header: checked values written as quoted assignments, and the
// address[:port] text of the set-up page.
#include "gui/provisioning/host-port.h"
#include "gui/provisioning/setup-header.h"

#include <QtTest>

// Feeds SetupHeader::build() a role, a host and extra lines and compares the text it returns, then
// checks the functions that split an address from its port and join the two again. Each refusal
// row spoils one value and keeps the others acceptable, so it tests one rule. The tests share no
// state; Qt Test runs a slot once for each row added by the slot of the same name with _data at
// its end.
class TestSetupHeader : public QObject
{
    Q_OBJECT
private slots:
    void writesQuotedAssignments();
    void refusesValues_data();
    void refusesValues();
    void splitsHostAndPort_data();
    void splitsHostAndPort();
    void addressTextForAStoredServer();
};

void TestSetupHeader::writesQuotedAssignments()
{
    QString header, error;
    // The extra lines land after the role and the host, and each value gets single quotes. An IPv6
    // host goes in without brackets.
    QVERIFY(
        SetupHeader::build("openvpn", "2001:db8::5", SetupHeader::ovpnLines("tcp", 4443), &header, &error));
    QCOMPARE(header, QString("ORVO_ROLE='openvpn'\nORVO_HOST='2001:db8::5'\nORVO_OVPN_TRANSPORT='tcp'\n"
                             "ORVO_OVPN_PORT='4443'\n"));
    // A removal has the fixed role 'remove'; the protocol to take away travels in
    // ORVO_REMOVE_ROLE.
    QVERIFY(
        SetupHeader::build("remove", "vpn.example.org", SetupHeader::removalLines("xray"), &header, &error));
    QCOMPARE(header, QString("ORVO_ROLE='remove'\nORVO_HOST='vpn.example.org'\nORVO_REMOVE_ROLE='xray'\n"));
    // An empty role is left out altogether: no ORVO_ROLE='' line is written.
    QVERIFY(SetupHeader::build("", "192.0.2.7", "", &header, &error));
    QCOMPARE(header, QString("ORVO_HOST='192.0.2.7'\n"));
}

void TestSetupHeader::refusesValues_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("extra");
    QTest::newRow("role outside the catalogue") << "hysteria"
                                                << "192.0.2.7"
                                                << "";
    QTest::newRow("role with a newline") << "awg\nreboot"
                                         << "192.0.2.7"
                                         << "";
    QTest::newRow("host with ;") << "awg"
                                 << "192.0.2.7;reboot"
                                 << "";
    // Only the last character is wrong. In a regular expression $ also matches before a final
    // newline, so a check that relied on it would let this host through.
    QTest::newRow("host with a newline") << "awg"
                                         << "192.0.2.7\n"
                                         << "";
    QTest::newRow("host with a blank") << "awg"
                                       << "192.0.2.7 x"
                                       << "";
    // ssh reads an argument with a leading dash as an option, not as a destination.
    QTest::newRow("host like an option") << "awg"
                                         << "-oProxyCommand=x"
                                         << "";
    QTest::newRow("empty host") << "awg"
                                << ""
                                << "";
    QTest::newRow("port 0") << "openvpn"
                            << "192.0.2.7"
                            << "ORVO_OVPN_PORT=0\n";
    // One above 65535, the highest number a 16-bit port can hold; the row before covers the lower
    // end.
    QTest::newRow("port 65536") << "openvpn"
                                << "192.0.2.7"
                                << "ORVO_OVPN_PORT=65536\n";
    QTest::newRow("port with a trailing newline") << "openvpn"
                                                  << "192.0.2.7"
                                                  << "ORVO_OVPN_PORT=443\n\n";
    QTest::newRow("port with ;") << "openvpn"
                                 << "192.0.2.7"
                                 << "ORVO_OVPN_PORT=443;id\n";
    // Case counts: "tcp" is accepted in the first test, "TCP" is not.
    QTest::newRow("transport TCP") << "openvpn"
                                   << "192.0.2.7"
                                   << "ORVO_OVPN_TRANSPORT=TCP\n";
    QTest::newRow("transport with $()") << "openvpn"
                                        << "192.0.2.7"
                                        << "ORVO_OVPN_TRANSPORT=$(id)\n";
    // The role is an allowed one here, so the refusal has to come from the removal target.
    QTest::newRow("removal outside the catalogue") << "remove"
                                                   << "192.0.2.7"
                                                   << "ORVO_REMOVE_ROLE=all\n";
    QTest::newRow("a bare command line") << "awg"
                                         << "192.0.2.7"
                                         << "reboot\n";
    // Extra lines stand after the role, and in a shell the later assignment wins, so a second
    // ORVO_ROLE would turn this install into a removal.
    QTest::newRow("a name of our own") << "awg"
                                       << "192.0.2.7"
                                       << "ORVO_ROLE=remove\n";
}

void TestSetupHeader::refusesValues()
{
    QFETCH(QString, role);
    QFETCH(QString, host);
    QFETCH(QString, extra);
    // The preset text shows that a refusal leaves the caller's header alone, while the error,
    // empty at the start, must be filled.
    QString header = "untouched", error;
    QVERIFY(!SetupHeader::build(role, host, extra, &header, &error));
    QCOMPARE(header, QString("untouched"));
    QVERIFY(!error.isEmpty());
}

void TestSetupHeader::splitsHostAndPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("address and port") << "192.0.2.7:2222"
                                      << "192.0.2.7" << 2222;
    QTest::newRow("address alone") << "192.0.2.7"
                                   << "192.0.2.7" << 22;
    // A port outside 1 to 65535 is not cut off: the whole text stays the host and the port falls
    // back to 22.
    QTest::newRow("port 0") << "192.0.2.7:0"
                            << "192.0.2.7:0" << 22;
    QTest::newRow("port 70000") << "192.0.2.7:70000"
                                << "192.0.2.7:70000" << 22;
    QTest::newRow("bare colon") << "192.0.2.7:"
                                << "192.0.2.7:" << 22;
    QTest::newRow("letters") << "192.0.2.7:ssh"
                             << "192.0.2.7:ssh" << 22;
    QTest::newRow("leading colon") << ":2222"
                                   << ":2222" << 22;
    QTest::newRow("bare IPv6") << "fe80::1"
                               << "fe80::1" << 22;
    // The last group looks like port 22, which is also the default, so only the host column would
    // show a wrong split into "2001:db8:" and 22.
    QTest::newRow("bare IPv6 ending in digits") << "2001:db8::22"
                                                << "2001:db8::22" << 22;
    QTest::newRow("bracketed IPv6 and port") << "[2001:db8::5]:2222"
                                             << "2001:db8::5" << 2222;
    QTest::newRow("bracketed IPv6 alone") << "[2001:db8::5]"
                                          << "2001:db8::5" << 22;
    // The brackets go only when the whole text can be split; with a bad port they stay in the
    // host.
    QTest::newRow("bracketed IPv6, bad port") << "[2001:db8::5]:0"
                                              << "[2001:db8::5]:0" << 22;
    QTest::newRow("name and port") << "vpn.example.org:443"
                                   << "vpn.example.org" << 443;
}

void TestSetupHeader::splitsHostAndPort()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const HostPort split = splitHostPort(text);
    QCOMPARE(split.host, host);
    QCOMPARE(split.port, port);
}

void TestSetupHeader::addressTextForAStoredServer()
{
    // The port is written only when it differs from 22, and 0 counts as no port given.
    QCOMPARE(sshAddressText("192.0.2.7", 2222), QString("192.0.2.7:2222"));
    QCOMPARE(sshAddressText("192.0.2.7", 22), QString("192.0.2.7"));
    QCOMPARE(sshAddressText("192.0.2.7", 0), QString("192.0.2.7"));
    QCOMPARE(sshAddressText("2001:db8::5", 2222), QString("[2001:db8::5]:2222"));
    // With the brackets the text can be split again; without them 2222 would read as one more IPv6
    // group.
    QCOMPARE(splitHostPort(sshAddressText("2001:db8::5", 2222)).port, 2222);
    QCOMPARE(sshAddressText("", 2222), QString());
}

// Only strings are tested, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(TestSetupHeader)
#include "test-setup-header.moc"
