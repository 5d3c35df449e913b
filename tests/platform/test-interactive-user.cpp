// Who may command the service, read from a fake root laid out per case.
#include "platform/interactive-user.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using OrvoPlatform::InteractiveUser;

namespace {

// Creates the missing parent folders first, since QFile does not create them. QVERIFY returns from
// this helper alone: a failed open marks the test as failed, but the caller still runs its next
// line.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestInteractiveUser : public QObject
{
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void environmentRoot();
};

void TestInteractiveUser::rule_data()
{
    QTest::addColumn<bool>("logind");
    QTest::addColumn<QByteArray>("loginDefs");  // empty: no file
    QTest::addColumn<QByteArray>("userRecord"); // empty: no record of the uid
    QTest::addColumn<uint>("uid");
    QTest::addColumn<bool>("served");

    // Mixes a comment line, tabs, and a SYS_UID_MAX line after UID_MAX. A reader that matched
    // "UID_MAX" anywhere in a line would end up with 999 as the upper bound and refuse uid 1000.
    const QByteArray defs = "# comment\nUID_MIN\t\t\t 1000\nUID_MAX\t\t\t60000\nSYS_UID_MAX 999\n";
    // Leaves out 1000, which is served when login.defs is absent, so the "narrow range out" row
    // can pass only if the file's own values are used.
    const QByteArray narrow = "UID_MIN 2000\nUID_MAX 2999\n";
    QTest::newRow("root, logind, no session") << true << defs << QByteArray() << 0u << true;
    QTest::newRow("root, no logind") << false << QByteArray() << QByteArray() << 0u << true;
    QTest::newRow("logind active") << true << defs << QByteArray("UID=1000\nSTATE=active\n") << 1000u << true;
    QTest::newRow("logind online") << true << defs << QByteArray("STATE=online\n") << 1000u << true;
    QTest::newRow("logind lingering") << true << defs << QByteArray("STATE=lingering\n") << 1000u << false;
    QTest::newRow("logind closing") << true << defs << QByteArray("STATE=closing\n") << 1000u << false;
    QTest::newRow("logind, no record") << true << defs << QByteArray() << 1000u << false;
    // Uid 1 lies below UID_MIN 1000 and is still served: with logind running, the session state
    // decides and the login range is not applied.
    QTest::newRow("logind, system account active")
        << true << defs << QByteArray("STATE=active\n") << 1u << true;
    QTest::newRow("no logind, login range") << false << defs << QByteArray() << 1000u << true;
    QTest::newRow("no logind, top of range") << false << defs << QByteArray() << 60000u << true;
    QTest::newRow("no logind, system account") << false << defs << QByteArray() << 999u << false;
    QTest::newRow("no logind, nobody") << false << defs << QByteArray() << 65534u << false;
    // The counterpart of the row above for uid 1: without logind an "active" record counts for
    // nothing, and 65534 is refused for being above 60000.
    QTest::newRow("no logind, record ignored")
        << false << defs << QByteArray("STATE=active\n") << 65534u << false;
    QTest::newRow("no logind, narrow range in") << false << narrow << QByteArray() << 2500u << true;
    QTest::newRow("no logind, narrow range out") << false << narrow << QByteArray() << 1000u << false;
    QTest::newRow("no login.defs: defaults") << false << QByteArray() << QByteArray() << 1000u << true;
    QTest::newRow("no login.defs: nobody") << false << QByteArray() << QByteArray() << 65534u << false;
    // One value is not a number and the other is missing, yet uid 1000 gets the same answer as
    // with no login.defs at all.
    QTest::newRow("junk login.defs") << false << QByteArray("UID_MIN x\nUID_MAX\n") << QByteArray() << 1000u
                                     << true;
}

void TestInteractiveUser::rule()
{
    QFETCH(bool, logind);
    QFETCH(QByteArray, loginDefs);
    QFETCH(QByteArray, userRecord);
    QFETCH(uint, uid);
    QFETCH(bool, served);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("run/systemd/users")); // as on a machine that once ran logind
    // This folder is the one thing in the fake root that differs by `logind`, so it alone must
    // make read() report logindRunning; the users folder above exists in both cases.
    if (logind) QVERIFY(QDir(root.path()).mkpath("run/systemd/system"));
    if (!loginDefs.isEmpty()) writeFile(root.filePath("etc/login.defs"), loginDefs);
    // The record's file name is the uid in decimal, for example run/systemd/users/1000.
    if (!userRecord.isEmpty())
        writeFile(root.filePath(QStringLiteral("run/systemd/users/%1").arg(uid)), userRecord);
    const InteractiveUser::Facts facts = InteractiveUser::read(uid, root.path());
    QCOMPARE(facts.logindRunning, logind);
    QCOMPARE(InteractiveUser::allows(uid, facts), served);
}

void TestInteractiveUser::environmentRoot()
{
    QTemporaryDir root;
    // The fake root has no run/systemd/system, so the login range decides. 5001 is the inclusive
    // top of it, while 1000 would pass under the defaults; its refusal shows that this file was
    // read.
    writeFile(root.filePath("etc/login.defs"), "UID_MIN 5000\nUID_MAX 5001\n");
    // isInteractive() takes no root argument and finds it through this variable, unlike rule(),
    // which hands its root to read(). It is process-wide, hence the unset at the end.
    qputenv("ORVO_LOGIN_ROOT", QFile::encodeName(root.path()));
    QVERIFY(InteractiveUser::isInteractive(5001));
    QVERIFY(!InteractiveUser::isInteractive(1000));
    qunsetenv("ORVO_LOGIN_ROOT");
}

QTEST_GUILESS_MAIN(TestInteractiveUser)
#include "test-interactive-user.moc"
