// The "ORVO1" seal both programs share, over the calling account's key.
#include "common/sealed-blob.h"
#include "tests/support/test-environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <unistd.h>

namespace {

// Points the account's key (root's and a user's) at a folder of its own.
void useAccountFolder(const QTemporaryDir& root)
{
    OrvoTest::isolateFolders(root);
    // The tests switch accounts by changing this variable while running, so sealing and opening
    // must look up the key folder on each call; a key remembered from an earlier call would break
    // them. Child processes inherit the value.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

} // namespace

class TestSealedBlob : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void plainPassesThrough_data();
    void plainPassesThrough();
    void damagedOpensToNothing_data();
    void damagedOpensToNothing();
    void otherAccountOpensToNothing();
    void sealFailureReachesCaller();
    void realAccountsDoNotShare();
    void firstUseRaceSharesOneKey();

private:
    // Replaced before every test and every data row, which deletes the previous folder, so each
    // row starts with no key.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestSealedBlob::init()
{
    dir = std::make_unique<QTemporaryDir>();
    useAccountFolder(*dir);
}

void TestSealedBlob::roundTrip_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("json") << QByteArray(R"({"privateKey":"k","serverPort":51820})");
    // The length is given because the text starts with a NUL byte, where the constructor would
    // otherwise stop and yield an empty array.
    QTest::newRow("nul and high bytes") << QByteArray("\0\xff\x80ORVO1\0", 9);
    // Text that already looks sealed must be sealed again like any other, and opening must take
    // off one layer only.
    QTest::newRow("starts with the tag") << QByteArray("ORVO1ORVO1");
    QTest::newRow("one MiB") << randomBytes(1 << 20);
}

void TestSealedBlob::roundTrip()
{
    QFETCH(QByteArray, plain);
    QByteArray sealed;
    QString error;
    QVERIFY2(OrvoProto::sealConfig(plain, &sealed, &error), qPrintable(error));
    QVERIFY(sealed.startsWith("ORVO1"));
    // An empty array is contained in every array, so the check would fail for the empty row.
    if (!plain.isEmpty()) QVERIFY(!sealed.contains(plain));
    QCOMPARE(OrvoProto::unsealConfig(sealed), plain);

    QByteArray again; // a fresh nonce every time
    QVERIFY(OrvoProto::sealConfig(plain, &again));
    QVERIFY(again != sealed);
    QCOMPARE(OrvoProto::unsealConfig(again), plain);
}

void TestSealedBlob::plainPassesThrough_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("json") << QByteArray("{\"a\":1}\n");
    QTest::newRow("empty") << QByteArray();
    // Four bytes, one short of the tag, must count as plain text and not as a damaged blob.
    QTest::newRow("short tag") << QByteArray("ORVO");
    QTest::newRow("tag in other case") << QByteArray("orvo1abc");
    QTest::newRow("tag not at start") << QByteArray(" ORVO1abc");
}

void TestSealedBlob::plainPassesThrough()
{
    QFETCH(QByteArray, stored);
    QCOMPARE(OrvoProto::unsealConfig(stored), stored);
}

void TestSealedBlob::damagedOpensToNothing_data()
{
    // Zero stands for the last byte, a positive number is the index to flip, and -2 leaves the
    // bytes alone so that only the cut does damage.
    QTest::addColumn<int>("flipAt"); // -1: replace the blob with random bytes
    QTest::addColumn<int>("cut");    // bytes cut off the end
    QTest::newRow("random after tag") << -1 << 0;
    QTest::newRow("nonce byte") << 5 << 0;
    // The sum is worked out before the stream operators, so the row holds 29 and 0. Index 29 lies
    // just past the 5-byte tag and the 24 bytes after it.
    QTest::newRow("ciphertext byte") << 5 + 24 << 0;
    QTest::newRow("last tag byte") << 0 << 0;
    QTest::newRow("truncated") << -2 << 1;
    QTest::newRow("tag only") << -2 << 1000;
}

void TestSealedBlob::damagedOpensToNothing()
{
    QFETCH(int, flipAt);
    QFETCH(int, cut);
    QByteArray sealed;
    QVERIFY(OrvoProto::sealConfig("{\"password\":\"secret\"}", &sealed));
    if (flipAt == -1) sealed = "ORVO1" + randomBytes(80);
    if (flipAt >= 0) sealed[flipAt == 0 ? sealed.size() - 1 : flipAt] ^= 0x01;
    // The cut is capped so that the tag survives: 1000 leaves exactly "ORVO1". Without the tag the
    // rest would pass through as plain text instead of opening to nothing.
    sealed.chop(qMin<qsizetype>(cut, sealed.size() - 5));
    QCOMPARE(OrvoProto::unsealConfig(sealed), QByteArray());
}

void TestSealedBlob::otherAccountOpensToNothing()
{
    QByteArray sealed;
    QVERIFY(OrvoProto::sealConfig("{\"a\":1}", &sealed));
    QTemporaryDir other;
    useAccountFolder(other);
    QCOMPARE(OrvoProto::unsealConfig(sealed), QByteArray());
    QByteArray theirs;
    QVERIFY(OrvoProto::sealConfig("{\"b\":2}", &theirs));
    useAccountFolder(*dir);
    QCOMPARE(OrvoProto::unsealConfig(theirs), QByteArray());
    // Opening with the wrong key must neither spoil the blob nor replace the first account's key,
    // so going back to its folder makes the blob readable again.
    QCOMPARE(OrvoProto::unsealConfig(sealed), QByteArray("{\"a\":1}"));
}

void TestSealedBlob::sealFailureReachesCaller()
{
    // A file where the account's key folder should be: no key can be made.
    QFile blocker(dir->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Both variables point at the file, so the attempt fails whether the test runs as root or as a
    // user. Taking away write permission would not do, since root is not held back by it.
    qputenv("ORVO_PROGRAMDATA", QFile::encodeName(blocker.fileName()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName()));
    QByteArray sealed = "untouched";
    QString error;
    QVERIFY(!OrvoProto::sealConfig("{\"password\":\"secret\"}", &sealed, &error));
    QVERIFY(!error.isEmpty());
    // On failure the output must stay as it was, so that a caller cannot take leftover or partial
    // bytes for a sealed blob.
    QCOMPARE(sealed, QByteArray("untouched"));
}

// Root (the service's account) and nobody (a user's) each with their real key.
void TestSealedBlob::realAccountsDoNotShare()
{
    if (::geteuid() != 0) QSKIP("needs root to run the tool as a second account");
    // A temporary folder is open to its owner only, so nobody could not reach anything inside it
    // without this.
    QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7777));
    const QString config = dir->filePath("nobody-config"), shared = dir->filePath("shared");
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(shared));
    // The tool run as nobody has to create its key in here, which it could not do in a folder
    // owned by root.
    QCOMPARE(::chown(QFile::encodeName(config).constData(), 65534, 65534), 0);
    QFile::setPermissions(shared, QFileDevice::Permissions(0x7777));
    // Runs the tool to its end as root, or as nobody through setpriv, which also drops the extra
    // groups. Both runs get the same environment, so a difference in what opens comes from the
    // account and not from the settings.
    auto tool = [&](bool asNobody, const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        QStringList prefix{"--reuid=nobody", "--regid=nogroup", "--clear-groups", ORVO_SEAL_TOOL};
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config);
        p.setProcessEnvironment(env);
        if (asNobody) {
            p.start("setpriv", prefix + args);
        } else {
            p.start(ORVO_SEAL_TOOL, args);
        }
        p.waitForFinished(10000);
        if (out) *out = p.readAllStandardOutput();
        return p.exitCode();
    };
    QFile plain(shared + "/plain");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("{\"password\":\"secret\"}");
    plain.close();
    QFile::setPermissions(plain.fileName(), QFileDevice::Permissions(0x6666));

    QByteArray out;
    QCOMPARE(tool(false, {"seal", shared + "/plain", shared + "/root.blob"}), 0);
    QCOMPARE(tool(true, {"seal", shared + "/plain", shared + "/user.blob"}), 0);
    QVERIFY(QFile::exists(config + "/orvo/seal.key"));
    // The exit code is 0 even when the blob does not open, so the empty output is the evidence.
    // The last two runs show each account opening its own blob, which rules out that the blobs
    // were simply unreadable.
    QCOMPARE(tool(true, {"open", shared + "/root.blob"}, &out), 0);
    QCOMPARE(out, QByteArray());
    QCOMPARE(tool(false, {"open", shared + "/user.blob"}, &out), 0);
    QCOMPARE(out, QByteArray());
    QCOMPARE(tool(true, {"open", shared + "/user.blob"}, &out), 0);
    QCOMPARE(out, QByteArray("{\"password\":\"secret\"}"));
    QCOMPARE(tool(false, {"open", shared + "/root.blob"}, &out), 0);
    QCOMPARE(out, QByteArray("{\"password\":\"secret\"}"));
}

// Several processes sealing at once on a machine with no key yet end up with one key.
void TestSealedBlob::firstUseRaceSharesOneKey()
{
    QFile plain(dir->filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("shared");
    plain.close();
    QList<QProcess*> tools;
    // All eight are started before any is waited for, so that their first uses of the key overlap.
    // The parent object frees them if a check below returns early.
    for (int i = 0; i < 8; ++i) {
        tools.append(new QProcess(this));
        tools.last()->start(ORVO_SEAL_TOOL,
                            {"seal", plain.fileName(), dir->filePath(QString("blob%1").arg(i))});
    }
    for (QProcess* p : tools) {
        QVERIFY(p->waitForFinished(10000));
        QCOMPARE(p->exitCode(), 0);
    }
    qDeleteAll(tools);
    for (int i = 0; i < 8; ++i) {
        QFile blob(dir->filePath(QString("blob%1").arg(i)));
        QVERIFY(blob.open(QIODevice::ReadOnly));
        // The test process opens the blobs with the key that is left in the folder. A blob sealed
        // with a key that was later replaced by another process's would open to nothing here.
        QCOMPARE(OrvoProto::unsealConfig(blob.readAll()), QByteArray("shared"));
    }
}

QTEST_GUILESS_MAIN(TestSealedBlob)
#include "test-sealed-blob.moc"
