// resolv.conf taken over and given back: regular files, symlinks, a missing
// file, a file rewritten by someone else meanwhile, and the whole resolv.conf
// path of SystemDns. Files in a temporary folder; runs without root.
#include "platform/resolv-conf-file.h"
#include "platform/system-dns.h"

#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

using OrvoPlatform::DnsRoute;
using OrvoPlatform::ResolvConfFile;
using OrvoPlatform::SystemDns;

namespace {

const QByteArray kOriginal = "# written by hand\nnameserver 192.0.2.53\nsearch lan.example\noptions edns0\n";

// The marker tells a file that cannot be opened from one that is empty.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY returns from the function it stands in, so this helper has to be void, and a failure
// ends the helper but not its caller. The content reaches the disk when f is destroyed, so callers
// can read it right after the call.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

// Most tests drive a ResolvConfFile on conf() and kept() below dir. The two systemDns tests use
// the static functions of SystemDns instead, whose paths come from the environment that
// initTestCase() points into root. init() runs before each test function and each data row and
// clears both places.
class TestResolvConfFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void regularFileComesBack();
    void symlinkComesBack();
    void missingFileIsRemovedAgain();
    void firstOriginalIsKept();
    void foreignRewriteIsLeftAlone();
    void resolvedStub_data();
    void resolvedStub();
    void systemDnsFollowsTheCatchAll();
    void systemDnsUndoesAfterACrash();

private:
    QString etc() const { return dir.path() + QStringLiteral("/etc"); }
    QString conf() const { return etc() + QStringLiteral("/resolv.conf"); }
    // Lies beside etc(), not in it, so that a test can demand that resolv.conf is the sole entry
    // there.
    QString kept() const { return dir.path() + QStringLiteral("/kept.sealed"); }
    QTemporaryDir root;
    QTemporaryDir dir;
};

void TestResolvConfFile::initTestCase()
{
    OrvoTest::isolateFolders(root);
}

void TestResolvConfFile::init()
{
    // Removes the folder as a whole because conf() may be a symlink, even one without a target;
    // the link goes and its target stays.
    QDir(etc()).removeRecursively();
    QDir().mkpath(etc());
    // takeOver() does not replace an original that is already kept, so a copy left by an earlier
    // test would come back in the next one.
    QFile::remove(kept());
    QFile::remove(SystemDns::statePath());
    QFile::remove(QDir(qEnvironmentVariable("ORVO_PROGRAMDATA")).filePath("resolv-conf-original.sealed"));
}

void TestResolvConfFile::regularFileComesBack()
{
    writeFile(conf(), kOriginal);
    QFile::setPermissions(conf(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ResolvConfFile file(conf(), kept());
    QVERIFY(!file.holdsOriginal());
    const OrvoPlatform::Result rc = file.takeOver({"198.51.100.53", "2001:db8::53"});
    QVERIFY2(rc.ok(), qPrintable(rc.text()));
    const QByteArray ours = contentOf(conf());
    QVERIFY(ours.startsWith(ResolvConfFile::kMark));
    QVERIFY(ours.endsWith("\nnameserver 198.51.100.53\nnameserver 2001:db8::53\n"));
    QVERIFY(!ours.contains("192.0.2.53"));
    QVERIFY(file.holdsOriginal());
    QCOMPARE(file.machineContent(), kOriginal);
    // Sealed: the kept copy does not show the original's text.
    QVERIFY(!contentOf(kept()).contains("nameserver"));
    // Masking with the two read bits leaves zero when neither group nor others may read the copy.
    QCOMPARE(QFileInfo(kept()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    QVERIFY(file.restore().ok());
    QCOMPARE(contentOf(conf()), kOriginal);
    // QFileInfo also reports the rights of the current user, who owns the file here. The User bits
    // are therefore expected on top of the three bits set at the start.
    QCOMPARE(QFileInfo(conf()).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
    QVERIFY(!file.holdsOriginal());
    QVERIFY(file.restore().ok()); // nothing kept: nothing to do
    QCOMPARE(contentOf(conf()), kOriginal);
    // Hidden entries are listed too, so a temporary file left behind by the takeover or the
    // restore would fail the test.
    QCOMPARE(QDir(etc()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"resolv.conf"});
}

void TestResolvConfFile::symlinkComesBack()
{
    const QString target = dir.path() + QStringLiteral("/run-resolv.conf");
    writeFile(target, kOriginal);
    QVERIFY(QFile::link(QStringLiteral("../run-resolv.conf"), conf()));
    ResolvConfFile file(conf(), kept());
    QVERIFY(file.takeOver({"198.51.100.53"}).ok());
    QVERIFY(!QFileInfo(conf()).isSymLink());
    QCOMPARE(contentOf(target), kOriginal); // the target is not ours to write
    QCOMPARE(file.machineContent(), kOriginal);
    QVERIFY(file.restore().ok());
    QVERIFY(QFileInfo(conf()).isSymLink());
    QCOMPARE(QFile::symLinkTarget(conf()), target);
    char buf[256] = {};
    // symLinkTarget() returns an absolute path and would hide a link rewritten from relative to
    // absolute, so the raw text is read as well. It has 18 characters, 3 for "../" and 15 for the
    // name. readlink() adds no terminating zero; the zeroed buffer and the spare byte supply it.
    QCOMPARE(::readlink(QFile::encodeName(conf()).constData(), buf, sizeof buf - 1), qsizetype(18));
    QCOMPARE(QByteArray(buf), QByteArray("../run-resolv.conf"));
}

void TestResolvConfFile::missingFileIsRemovedAgain()
{
    ResolvConfFile file(conf(), kept());
    QVERIFY(file.takeOver({"198.51.100.53"}).ok());
    QVERIFY(QFile::exists(conf()));
    QVERIFY(file.restore().ok());
    // exists() follows links and is false for a dangling one, so the link itself is ruled out
    // separately.
    QVERIFY(!QFileInfo(conf()).exists() && !QFileInfo(conf()).isSymLink());
}

void TestResolvConfFile::firstOriginalIsKept()
{
    writeFile(conf(), kOriginal);
    ResolvConfFile file(conf(), kept());
    QVERIFY(file.takeOver({"198.51.100.53"}).ok());
    // The file on disk is now the one written by the first takeover. Keeping that as the original
    // would make restore() bring back 198.51.100.53.
    QVERIFY(file.takeOver({"198.51.100.54"}).ok());
    QVERIFY(contentOf(conf()).contains("198.51.100.54"));
    QVERIFY(!contentOf(conf()).contains("198.51.100.53"));
    QVERIFY(file.restore().ok());
    QCOMPARE(contentOf(conf()), kOriginal);
}

void TestResolvConfFile::foreignRewriteIsLeftAlone()
{
    writeFile(conf(), kOriginal);
    ResolvConfFile file(conf(), kept());
    QVERIFY(file.takeOver({"198.51.100.53"}).ok());
    writeFile(conf(), "nameserver 192.0.2.99\n"); // the network manager moved on
    QVERIFY(file.restore().ok());
    QCOMPARE(contentOf(conf()), QByteArray("nameserver 192.0.2.99\n"));
    // The kept copy is dropped although it was not put back, so a later restore() cannot overwrite
    // the newer file with it.
    QVERIFY(!file.holdsOriginal());
}

void TestResolvConfFile::resolvedStub_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("resolved");
    QTest::newRow("stub, absolute") << "/run/systemd/resolve/stub-resolv.conf" << true;
    QTest::newRow("upstream list") << "/run/systemd/resolve/resolv.conf" << true;
    QTest::newRow("elsewhere") << "/run/NetworkManager/resolv.conf" << false;
    // Shares the beginning "/run/systemd/resolve" with the real folder, so comparing without the
    // closing slash would wrongly accept it.
    QTest::newRow("lookalike") << "/run/systemd/resolvers/resolv.conf" << false;
    QTest::newRow("plain file") << "" << false;
}

void TestResolvConfFile::resolvedStub()
{
    QFETCH(QString, target);
    QFETCH(bool, resolved);
    if (target.isEmpty())
        writeFile(conf(), kOriginal);
    else
        QVERIFY(QFile::link(target, conf()));
    QCOMPARE(ResolvConfFile(conf(), kept()).pointsIntoResolved(), resolved);
}

void TestResolvConfFile::systemDnsFollowsTheCatchAll()
{
    // Checked before the first write, so that a missing setting stops the test before it writes to
    // some other resolv.conf.
    QCOMPARE(SystemDns::resolvConfPath(), qEnvironmentVariable("ORVO_RESOLV_CONF"));
    const QString path = SystemDns::resolvConfPath();
    writeFile(path, kOriginal);
    QVERIFY(!SystemDns::usesResolved());
    // Rules without a catch-all change nothing.
    QVERIFY(SystemDns::apply({{"example.com", {"192.0.2.53"}}}).ok());
    QCOMPARE(contentOf(path), kOriginal);
    QVERIFY(!QFile::exists(SystemDns::statePath()));

    // The route "." is the catch-all. Of its three entries the one that is no address is left out
    // and the other two keep their order; the server for ".lan" does not reach the file.
    const QList<DnsRoute> up{{".", {"198.51.100.53", "not an address", "198.51.100.54"}},
                             {".lan", {"192.0.2.53"}}};
    const OrvoPlatform::Result rc = SystemDns::apply(up);
    QVERIFY2(rc.ok(), qPrintable(rc.text()));
    QVERIFY(contentOf(path).endsWith("\nnameserver 198.51.100.53\nnameserver 198.51.100.54\n"));
    QVERIFY(QFile::exists(SystemDns::statePath()));
    // Applying the same routes again must not keep the written file as the original; the next step
    // still has to bring kOriginal back.
    QVERIFY(SystemDns::apply(up).ok());
    QVERIFY(SystemDns::apply({}).ok());
    QCOMPARE(contentOf(path), kOriginal);
    QVERIFY(!QFile::exists(SystemDns::statePath()));
}

// What a process that died with the tunnel up left: its file, the kept
// original, the state. Any later apply without a catch-all puts it back.
void TestResolvConfFile::systemDnsUndoesAfterACrash()
{
    const QString path = SystemDns::resolvConfPath();
    writeFile(path, kOriginal);
    QVERIFY(SystemDns::apply({{".", {"198.51.100.53"}}}).ok());
    // With the state gone, the undo has to rest on the kept original and the file itself.
    QFile::remove(SystemDns::statePath()); // even without the state
    QVERIFY(SystemDns::apply({}).ok());
    QCOMPARE(contentOf(path), kOriginal);
}

QTEST_GUILESS_MAIN(TestResolvConfFile)
#include "test-resolv-conf-file.moc"
