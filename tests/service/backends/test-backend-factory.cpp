// The one backend factory: which name builds which backend in which process.
// The main service's "tunnel" backend is left out here: building it takes
// over the machine's tunnel service (the tunnel-service tests cover it).
#include "service/backends/backend-factory.h"
#include "service/core/vpn-backend.h"
#include "tests/support/test-environment.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using OrvoService::BackendHost;

// Puts a table of names through makeBackend(), once per row. The result is judged by its
// meta-object's class name, so no header of a concrete backend is needed, but each class must have
// its own Q_OBJECT: without it the name of a base class would come back.
class TestBackendFactory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void names_data();
    void names();

private:
    QTemporaryDir root;
};

void TestBackendFactory::initTestCase()
{
    OrvoTest::isolateFolders(root);
}

void TestBackendFactory::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("host");
    QTest::addColumn<QString>("className"); // empty: none is built
    // The host travels as an int, which needs no meta-type registration; names() casts it back.
    const int daemon = int(BackendHost::TunnelDaemon), service = int(BackendHost::MainService);
    QTest::newRow("awg") << "awg" << daemon << "AwgBackend";
    QTest::newRow("xray") << "xray" << daemon << "XrayBackend";
    QTest::newRow("openvpn") << "openvpn" << daemon << "OpenVpnBackend";
    QTest::newRow("ipsec") << "ipsec" << daemon << "IpsecBackend";
    QTest::newRow("wintun in the daemon") << "wintun" << daemon << "WintunBackend";
    QTest::newRow("case counts") << "AWG" << daemon << "";
    QTest::newRow("the daemon never starts daemons") << "tunnel" << daemon << "";
    QTest::newRow("no stub in the daemon") << "stub" << daemon << "";
    QTest::newRow("empty") << "" << daemon << "";
    QTest::newRow("stub") << "stub" << service << "StubBackend";
    // The one name here that builds the same class in both processes.
    QTest::newRow("wintun in the service") << "wintun" << service << "WintunBackend";
    QTest::newRow("daemon backends stay in the daemon") << "awg" << service << "";
}

void TestBackendFactory::names()
{
    QFETCH(QString, name);
    QFETCH(int, host);
    QFETCH(QString, className);
    std::unique_ptr<VpnBackend> b(OrvoService::makeBackend(name, BackendHost(host)));
    // A null QString equals an empty one, so a row with no class name passes exactly when nothing
    // was built.
    QCOMPARE(b ? QString::fromLatin1(b->metaObject()->className()) : QString(), className);
    // The caller owns the backend through the unique_ptr; a QObject parent would be a second
    // owner.
    if (b) QVERIFY(!b->parent());
}

QTEST_GUILESS_MAIN(TestBackendFactory)
#include "test-backend-factory.moc"
