// WireGuard and OWG .conf texts to profiles: fixture file or inline text to the exact profile or error.
#include "gui/profiles/wg-conf-import.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using OrvoTest::fixture;
using OrvoTest::json;

class TestWgConfImport : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void keepsKeysTheTextDoesNotSet();
};

void TestWgConfImport::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("error");

    // CRLF lines, OWG keys, a header range kept as text, a non-number Jc-style value as 0,
    // the first address and DNS only, keepalive from the peer section only.
    QTest::newRow("owg crlf") << fixture("owg.conf") << json(R"({
        "privateKey":"cHJpdmF0ZWtleXByaXZhdGVrZXlwcml2YXRla2V5MTI=",
        "serverPublicKey":"c2VydmVycHVia2V5c2VydmVycHVia2V5c2VydmVyMTI=",
        "serverPskKey":"cHNrcHNrcHNrcHNrcHNrcHNrcHNrcHNrcHNrcHNrMTI=",
        "serverIpv4AddrIn":"vpn.example.org","serverPort":51820,"deviceIpv4Address":"10.8.2.5/32",
        "primaryDnsServer":"1.1.1.1","deviceMTU":"1380","persistentKeepalive":"25",
        "Jc":4,"Jmin":40,"Jmax":70,"S1":15,"S2":92,"S3":20,"S4":0,"H1":"100-200","H2":2345})")
                              << QString();
    // Any case of headers and keys; the last line of a key wins, across two peers;
    // a bracketed IPv6 endpoint keeps its brackets.
    QTest::newRow("mixed case two peers") << fixture("wg-mixed-case.conf") << json(R"({
        "privateKey":"a2V5Mg==","serverPublicKey":"cGVlcjI=","serverIpv4AddrIn":"[2001:db8::1]",
        "serverPort":51820,"deviceIpv4Address":"10.8.1.3"})")
                                          << QString();
    QTest::newRow("bare ipv6 endpoint")
        << "[Interface]\nPrivateKey=k\n[Peer]\nPublicKey=p\nEndpoint=2001:db8::1\n"
        << json(R"({"privateKey":"k","serverPublicKey":"p",
        "serverIpv4AddrIn":"2001:db8:","serverPort":1})")
        << QString();
    QTest::newRow("header values above 2^31")
        << "[Interface]\nPrivateKey=k\nH1=4294967295\nH2=2147483648\nH3=x\n"
           "[Peer]\nPublicKey=p\nEndpoint=h:1\n"
        << json(R"({"privateKey":"k","serverPublicKey":"p","serverIpv4AddrIn":"h","serverPort":1,
        "H1":4294967295,"H2":2147483648,"H3":0})")
        << QString();
    QTest::newRow("port text") << "[Interface]\nPrivateKey=k\n[Peer]\nPublicKey=p\nEndpoint=h:x\n"
                               << json(R"({"privateKey":"k","serverPublicKey":"p","serverIpv4AddrIn":"h",
        "serverPort":0})") << QString();
    QTest::newRow("no peer section") << fixture("wg-no-peer.conf") << QJsonObject()
                                     << "wg conf: need PrivateKey, [Peer] PublicKey and Endpoint";
    QTest::newRow("endpoint without host")
        << fixture("wg-bad-endpoint.conf") << QJsonObject() << "wg conf: Endpoint must be host:port";
    QTest::newRow("endpoint without colon")
        << "[Interface]\nPrivateKey=k\n[Peer]\nPublicKey=p\nEndpoint=host\n"
        << QJsonObject() << "wg conf: Endpoint must be host:port";
}

void TestWgConfImport::reads()
{
    QFETCH(QString, text);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, error);
    QVERIFY(!text.isEmpty());
    QJsonObject profile;
    QString got;
    QCOMPARE(parseWgConf(text, profile, got), error.isEmpty());
    QCOMPARE(got, error);
    if (error.isEmpty()) QCOMPARE(profile, expected);
}

void TestWgConfImport::keepsKeysTheTextDoesNotSet()
{
    QJsonObject profile = json(R"({"I1":"<b 0x01>","Jc":9,"deviceMTU":1400})");
    QString error;
    QVERIFY(
        parseWgConf("[Interface]\nPrivateKey=k\nJc=3\n[Peer]\nPublicKey=p\nEndpoint=h:1\n", profile, error));
    QCOMPARE(profile.value("I1").toString(), QStringLiteral("<b 0x01>"));
    QCOMPARE(profile.value("Jc").toInt(), 3);
    QCOMPARE(profile.value("deviceMTU").toInt(), 1400);
}

QTEST_GUILESS_MAIN(TestWgConfImport)
#include "test-wg-conf-import.moc"
