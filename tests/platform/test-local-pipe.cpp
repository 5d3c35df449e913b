/*
 * Checks how Windows-style pipe names become local sockets, who may open them, and which process
 * is at the other end. The folders are isolated once before the tests, so socketPath() resolves
 * below the temporary folder's "run". Each socket test first listens under a name and then reaches
 * the same socket through socketPath(). The servers are locals of their test, and each test uses
 * its own names.
 */
#include "platform/local-pipe.h"
#include "tests/support/test-environment.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

#include <unistd.h>

class TestLocalPipe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pathMapping();
    void accessModes();
    void peerCredentials();

private:
    QTemporaryDir dir;
};

void TestLocalPipe::initTestCase()
{
    OrvoTest::isolateFolders(dir);
}

void TestLocalPipe::pathMapping()
{
    const QString base = dir.filePath("run");
    QCOMPARE(OrvoPlatform::LocalPipe::socketPath("\\\\.\\pipe\\orvo"), base + "/orvo");
    QCOMPARE(OrvoPlatform::LocalPipe::socketPath("\\\\.\\pipe\\orvo-tunnel"), base + "/orvo-tunnel");
}

void TestLocalPipe::accessModes()
{
    QLocalServer users, rootOnly;
    const OrvoPlatform::Result forUsers = OrvoPlatform::LocalPipe::listen(
        users, "\\\\.\\pipe\\t-users", OrvoPlatform::LocalPipe::Access::LocalUsers);
    QVERIFY2(forUsers.ok(), qPrintable(forUsers.text()));
    const OrvoPlatform::Result forRoot = OrvoPlatform::LocalPipe::listen(
        rootOnly, "\\\\.\\pipe\\t-root", OrvoPlatform::LocalPipe::Access::RootOnly);
    QVERIFY2(forRoot.ok(), qPrintable(forRoot.text()));
    // Linux asks for write permission on the socket file before it lets a process connect, so the
    // bits for others decide whether an ordinary account gets in.
    const auto others = QFileDevice::WriteOther | QFileDevice::ReadOther;
    // The bare name "t-users" leads to the socket that was opened with the full pipe prefix, so
    // both spellings must map to one path.
    QCOMPARE(QFileInfo(OrvoPlatform::LocalPipe::socketPath("t-users")).permissions() & others, others);
    QCOMPARE(QFileInfo(OrvoPlatform::LocalPipe::socketPath("t-root")).permissions() & others,
             QFileDevice::Permissions());
    QVERIFY(OrvoPlatform::LocalPipe::isAnswering(OrvoPlatform::LocalPipe::socketPath("t-users")));
}

void TestLocalPipe::peerCredentials()
{
    QLocalServer server;
    QVERIFY(
        OrvoPlatform::LocalPipe::listen(server, "creds", OrvoPlatform::LocalPipe::Access::LocalUsers).ok());
    QLocalSocket client;
    client.connectToServer(OrvoPlatform::LocalPipe::socketPath("creds"));
    QVERIFY(client.waitForConnected(2000));
    // No event loop runs here, so this wait is what accepts the connection; without it
    // nextPendingConnection() would have nothing to return.
    QVERIFY(server.waitForNewConnection(2000));
    QLocalSocket* peer = server.nextPendingConnection();
    // Starts from an arbitrary value so that a call which succeeds without filling in the uid is
    // noticed.
    uint uid = 12345;
    qint64 pid = 0;
    QVERIFY(OrvoPlatform::LocalPipe::peerCredentials(peer->socketDescriptor(), &uid, &pid));
    // Client and server live in this one process, so the peer's uid and pid are the test's own.
    QCOMPARE(uid, uint(::getuid()));
    QCOMPARE(pid, qint64(::getpid()));
    // The client checks the server the same way.
    QVERIFY(OrvoPlatform::LocalPipe::peerCredentials(client.socketDescriptor(), &uid));
    QCOMPARE(uid, uint(::getuid()));
}

QTEST_GUILESS_MAIN(TestLocalPipe)
#include "test-local-pipe.moc"
