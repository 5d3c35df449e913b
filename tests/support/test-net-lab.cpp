// Privileged: needs root for a private network namespace; skips otherwise.
#include "tests/support/net-lab.h"
#include "tests/support/test-environment.h"

#include <QTest>

class TestNetLab : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void peersReachEachOther();
};

void TestNetLab::initTestCase()
{
    QString why;
    // A skip in initTestCase makes Qt Test leave out the remaining test functions, so the lab
    // never starts in the machine's own network namespace.
    if (!OrvoTest::enterPrivateNetworkNamespace(&why)) QSKIP(qPrintable(why));
}

void TestNetLab::peersReachEachOther()
{
    OrvoTest::NetLab lab;
    QString why;
    QVERIFY2(lab.start(&why), qPrintable(why));
    QByteArray out;
    QCOMPARE(OrvoTest::NetLab::run({"ping", "-c1", "-W2", OrvoTest::NetLab::kPeer4}, &out), 0);
    QCOMPARE(lab.runInPeer({"ping", "-c1", "-W2", OrvoTest::NetLab::kLocal4}, &out), 0);
    QCOMPARE(OrvoTest::NetLab::run({"ping", "-6", "-c1", "-W2", OrvoTest::NetLab::kPeer6}, &out), 0);
    // The host's own links are out of sight.
    OrvoTest::NetLab::run({"ip", "-o", "link"}, &out);
    // With -o, ip prints one line per link, so two newlines mean two links: loopback and the lab's
    // own end towards the peer.
    QCOMPARE(out.count('\n'), 2);
}

QTEST_GUILESS_MAIN(TestNetLab)
#include "test-net-lab.moc"
