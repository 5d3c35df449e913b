/*
 * Checks the single-instance guard by letting several guards in one process claim the same lock
 * and local socket. initTestCase must come first, because it moves the user folders into a
 * temporary directory and the channel path is built from there. The claiming cases before the last
 * share that one path, so their guards are locals that go out of scope before the next case claims
 * it. The last case points the runtime folder at a plain file for a moment and then puts it back.
 */
#include "gui/shell/single-instance.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

// The guard inside one process: claiming, asking the holder to come forward,
// letting go. Two real programs at once: tests/gui/app/test-orvo-gui-program.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void channelIsPrivateAndPerUser();
    void firstClaimListens();
    void secondClaimAsksTheHolderToComeForward();
    void releasedLockCanBeClaimedAgain();
    void staleSocketFileIsReplaced();
    void noPrivateFolderRunsUnguarded();

private:
    QTemporaryDir root;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(root.isValid());
    OrvoTest::isolateUserFolders(root);
}

void TestSingleInstance::channelIsPrivateAndPerUser()
{
    const QString path = SingleInstanceGuard::channelPath();
    QCOMPARE(path, root.filePath(QStringLiteral("runtime/orvo/ORVO-GUI-%1").arg(::getuid())));
    // The mask keeps Qt's group and other bits, so the folder holding the socket must grant them
    // nothing: group read and execute, for example, would leave 0x0050 and fail.
    QCOMPARE(QFileInfo(QFileInfo(path).path()).permissions() & 0x0077, QFileDevice::Permissions());
}

void TestSingleInstance::firstClaimListens()
{
    SingleInstanceGuard first;
    QCOMPARE(first.claim(1), SingleInstanceGuard::Claim::Instance);
    QVERIFY(first.server() && first.server()->isListening());
    QVERIFY(QFileInfo::exists(SingleInstanceGuard::channelPath() + QStringLiteral(".lock")));
}

void TestSingleInstance::secondClaimAsksTheHolderToComeForward()
{
    SingleInstanceGuard first;
    QCOMPARE(first.claim(1), SingleInstanceGuard::Claim::Instance);
    QByteArray received;
    // Connected before the second claim, so the arriving connection cannot be missed. Bytes are
    // appended because a stream may deliver them in pieces.
    connect(first.server(), &QLocalServer::newConnection, this, [&] {
        QLocalSocket* socket = first.server()->nextPendingConnection();
        connect(socket, &QLocalSocket::readyRead, this,
                [&received, socket] { received += socket->readAll(); });
    });
    SingleInstanceGuard second;
    QCOMPARE(second.claim(1), SingleInstanceGuard::Claim::AnotherRuns);
    QVERIFY(!second.server());
    // Both guards live on this thread, so the retry loop is what runs the event loop that reads
    // the message.
    QTRY_COMPARE(received, QByteArray("raise\n"));
    // The instance is unharmed and still holds the channel.
    QVERIFY(first.server()->isListening());
}

void TestSingleInstance::releasedLockCanBeClaimedAgain()
{
    SingleInstanceGuard first;
    QCOMPARE(first.claim(1), SingleInstanceGuard::Claim::Instance);
    first.release();
    QVERIFY(!first.server());
    // first is still in scope here, so only release() can have freed the lock for this claim.
    SingleInstanceGuard successor;
    QCOMPARE(successor.claim(SingleInstanceGuard::kSuccessorProbes), SingleInstanceGuard::Claim::Instance);
}

void TestSingleInstance::staleSocketFileIsReplaced()
{
    // A socket file nobody holds the lock for (a crashed instance) does not block.
    QLocalServer leftover;
    leftover.setSocketOptions(QLocalServer::UserAccessOption);
    QVERIFY(leftover.listen(SingleInstanceGuard::channelPath()));
    SingleInstanceGuard guard;
    QCOMPARE(guard.claim(1), SingleInstanceGuard::Claim::Instance);
    QLocalSocket probe;
    probe.connectToServer(SingleInstanceGuard::channelPath());
    QVERIFY(probe.waitForConnected(1000));
    // The leftover server still exists too, so a connection pending at the guard proves that the
    // path now leads to the guard's socket.
    QTRY_VERIFY(guard.server()->hasPendingConnections());
}

void TestSingleInstance::noPrivateFolderRunsUnguarded()
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString notAFolder = root.filePath(QStringLiteral("plain-file"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The per-user folder below a plain file cannot be made.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(notAFolder));
    SingleInstanceGuard guard;
    const SingleInstanceGuard::Claim claim = guard.claim(1);
    // Restored before the checks, since a failing QCOMPARE returns at once and would leave the
    // broken folder in the environment.
    qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(claim, SingleInstanceGuard::Claim::Unguarded);
    QVERIFY(!guard.server());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test-single-instance.moc"
