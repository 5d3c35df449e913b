// Privileged: needs root for a private network namespace; skips otherwise.
// The debug switch that leaves the kill switch out is read once per process,
// so it has this program to itself.
#include "service/wg/awg-backend.h"
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QTest>

using OrvoTest::NetLab;

class TestAwgBackendNoKillSwitch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void killSwitchIsSkipped();

private:
    QTemporaryDir root;
    NetLab lab;
};

void TestAwgBackendNoKillSwitch::initTestCase()
{
    OrvoTest::isolateFolders(root);
    qputenv("ORVO_DEBUG_NO_KILLSWITCH", "1");
    QString why;
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
    QVERIFY2(lab.start(&why), qPrintable(why));
}

void TestAwgBackendNoKillSwitch::killSwitchIsSkipped()
{
    OrvoProto::InterfaceConfig p;
    p.privateKey = QString(43, QLatin1Char('A')) + QLatin1Char('=');
    // The curve's base point: a valid public key nobody answers for.
    p.serverPublicKey = QStringLiteral("CQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    p.serverIpv4AddrIn = NetLab::kPeer4;
    p.serverPort = 51820;
    p.deviceIpv4Address = QStringLiteral("198.51.100.2/32");
    p.serverIpv4Gateway = QStringLiteral("198.51.100.1");
    p.killSwitchEnabled = true;
    AwgBackend b;
    b.activate(p);
    QVERIFY2(b.logs().contains("kill-switch skipped (ORVO_DEBUG_NO_KILLSWITCH)"), qPrintable(b.logs()));
    const QJsonObject s = b.status();
    QCOMPARE(s.value("state").toString(), QStringLiteral("handshaking"));
    QCOMPARE(s.value("connected").toBool(), false);
    QCOMPARE(s.value("killSwitch").toBool(), false);
    QByteArray tables;
    NetLab::run({"nft", "list", "tables"}, &tables);
    QVERIFY2(tables.trimmed().isEmpty(), tables.constData());
    b.deactivate();
    QCOMPARE(b.status(), QJsonObject({{"connected", false}, {"state", "disconnected"}}));
}

QTEST_GUILESS_MAIN(TestAwgBackendNoKillSwitch)
#include "test-awg-backend-no-kill-switch.moc"
