// OpenVPN client files to profiles: fixture or inline text to the exact profile or error.
#include "gui/profiles/ovpn-import.h"
#include "tests/gui/profiles/profile-fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using OrvoTest::fixture;

namespace {

const QString kBlocks = QStringLiteral("<ca>\nA\n</ca>\n<cert>\nB\n</cert>\n<key>\nC\n</key>\n");

QJsonObject withBlocks(QJsonObject profile)
{
    profile.insert("protocol", "openvpn");
    profile.insert("ovpnCaCert", "A");
    profile.insert("ovpnClientCert", "B");
    profile.insert("ovpnClientKey", "C");
    profile.insert("primaryDnsServer", "1.1.1.1");
    return profile;
}

} // namespace

class TestOvpnImport : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
};

void TestOvpnImport::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("error");

    // The last remote wins with its port; a trailing protocol word is ignored; a udp proto line
    // is never cleared; the blocks are trimmed and keep their inner line breaks.
    QTest::newRow("fixture") << fixture("client.ovpn")
                             << QJsonObject{{"protocol", "openvpn"},
                                            {"serverIpv4AddrIn", "vpn.example.org"},
                                            {"ovpnServerPort", 1194},
                                            {"ovpnTransport", "udp"},
                                            {"ovpnCaCert",
                                             "-----BEGIN CERTIFICATE-----\nCA LINE 1\nCA LINE 2\n"
                                             "-----END CERTIFICATE-----"},
                                            {"ovpnClientCert", "-----BEGIN CERTIFICATE-----\nCERT\n"
                                                               "-----END CERTIFICATE-----"},
                                            {"ovpnClientKey", "-----BEGIN PRIVATE KEY-----\nKEY\n"
                                                              "-----END PRIVATE KEY-----"},
                                            {"primaryDnsServer", "1.1.1.1"}}
                             << QString();
    QTest::newRow("later remote without port keeps port")
        << "remote a 2000\nremote b\n" + kBlocks
        << withBlocks({{"serverIpv4AddrIn", "b"}, {"ovpnServerPort", 2000}}) << QString();
    QTest::newRow("port out of range")
        << "remote h 70000\n" + kBlocks << withBlocks({{"serverIpv4AddrIn", "h"}}) << QString();
    QTest::newRow("port text, no proto")
        << "remote h x\n" + kBlocks << withBlocks({{"serverIpv4AddrIn", "h"}}) << QString();
    QTest::newRow("capital blocks") << fixture("capital-blocks.ovpn") << QJsonObject()
                                    << "ovpn: <ca>/<cert>/<key> PEM blocks are required";
    QTest::newRow("nothing at all") << "client\n"
                                    << QJsonObject() << "ovpn: <ca>/<cert>/<key> PEM blocks are required";
    QTest::newRow("remote with a tab")
        << "remote\th 1194\n" + kBlocks << QJsonObject() << "ovpn: no remote host:port line found";
}

void TestOvpnImport::reads()
{
    QFETCH(QString, text);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, error);
    QJsonObject profile;
    QString got;
    QCOMPARE(parseOvpnConfig(text, profile, got), error.isEmpty());
    QCOMPARE(got, error);
    if (error.isEmpty()) QCOMPARE(profile, expected);
}

QTEST_GUILESS_MAIN(TestOvpnImport)
#include "test-ovpn-import.moc"
