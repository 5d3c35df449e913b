// The per-user key file behind the seal.
#include "platform/user-key-seal.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Seals and opens small texts with keys stored in files under one temporary directory, and changes
// those files in between. The tests follow a key from its creation on the first seal, through
// refusal for a wrong size or mode, to changes made after it has been used. The directory is
// shared by the whole class, so each test and data row uses its own file name.
class TestUserKeySeal : public QObject
{
    Q_OBJECT
private slots:
    void keyMadeOnFirstUsePrivate();
    void keyRefused_data();
    void keyRefused();
    void otherKeyDoesNotOpen();
    void keyCheckedOnEveryUse_data();
    void keyCheckedOnEveryUse();

private:
    QTemporaryDir dir;
};

void TestUserKeySeal::keyMadeOnFirstUsePrivate()
{
    // Neither a nor private exists yet, so the first seal has to make the directories as well as
    // the key.
    const QString key = dir.filePath("a/private/seal.key");
    OrvoPlatform::UserKeySeal seal(key);
    QByteArray blob, plain;
    QVERIFY(!seal.open(QByteArray(64, 'x'), &plain)); // opening makes no key
    QVERIFY(!QFile::exists(key));
    QString error;
    QVERIFY2(seal.seal("x", &blob, &error), qPrintable(error));
    QCOMPARE(QFileInfo(key).size(), 32);
    // Qt's permission flags use one hex digit per class of user, so 0x0077 selects group and
    // others; this is not an octal mode.
    QCOMPARE(QFileInfo(key).permissions() & 0x0077, QFileDevice::Permissions());
    struct stat st
    {
    };
    QCOMPARE(::stat(QFile::encodeName(QFileInfo(key).absolutePath()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);

    QFile f(key);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    QVERIFY(seal.seal("y", &blob));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), first); // made once, then reused
    QVERIFY(seal.open(blob, &plain));
    QCOMPARE(plain, QByteArray("y"));
}

void TestUserKeySeal::keyRefused_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("mode");
    // Each row breaks one condition: the first two have the right size and too wide a mode, the
    // last two mode 0600 and a wrong size.
    QTest::newRow("readable by group") << 32 << 0640;
    QTest::newRow("readable by others") << 32 << 0604;
    QTest::newRow("short") << 16 << 0600;
    QTest::newRow("long") << 33 << 0600;
}

void TestUserKeySeal::keyRefused()
{
    QFETCH(int, size);
    QFETCH(int, mode);
    // The mode appears in decimal, so 32 and 0640 give bad-32-416.key.
    const QString key = dir.filePath(QStringLiteral("bad-%1-%2.key").arg(size).arg(mode));
    QFile f(key);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'k'));
    f.close();
    // chmod sets the exact mode, whereas the mode of a newly created file depends on the umask.
    QCOMPARE(::chmod(QFile::encodeName(key).constData(), mode_t(mode)), 0);
    QByteArray blob;
    QString error;
    QVERIFY(!OrvoPlatform::UserKeySeal(key).seal("secret", &blob, &error));
    QVERIFY(error.contains(key));
}

void TestUserKeySeal::otherKeyDoesNotOpen()
{
    OrvoPlatform::UserKeySeal mine(dir.filePath("mine.key")), theirs(dir.filePath("theirs.key"));
    QByteArray blob, plain, other;
    QVERIFY(mine.seal("secret", &blob));
    // Creates the second key. Opening makes none, so without this step the refusal below would
    // only show that a key was missing.
    QVERIFY(theirs.seal("warm up", &other));
    QVERIFY(!theirs.open(blob, &plain));
    QVERIFY(plain.isEmpty());
    QVERIFY(mine.open(blob, &plain));
    QCOMPARE(plain, QByteArray("secret"));
}

void TestUserKeySeal::keyCheckedOnEveryUse_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("opened to the group") << "chmod";
    QTest::newRow("replaced by another key") << "replace";
    QTest::newRow("removed") << "remove";
}

// A key read once is kept, yet a change to its file after that is seen at once.
void TestUserKeySeal::keyCheckedOnEveryUse()
{
    QFETCH(QString, change);
    const QString path = dir.filePath(QStringLiteral("used-%1.key").arg(change));
    // The same object is used before and after the change, so a key it has kept in memory is put
    // to the test.
    const OrvoPlatform::UserKeySeal seal(path);
    QByteArray blob, plain;
    QVERIFY(seal.seal("secret", &blob));
    QVERIFY(seal.open(blob, &plain));
    if (change == QLatin1String("chmod")) {
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    } else if (change == QLatin1String("replace")) {
        const QString other = dir.filePath(QStringLiteral("other-%1.key").arg(change));
        QByteArray warm;
        // Sealing makes a key file that is valid in itself, so the refusal must come from the key
        // being a different one.
        QVERIFY(OrvoPlatform::UserKeySeal(other).seal("warm up", &warm));
        // QFile::rename() does not overwrite an existing file, so the old key has to go first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
    } else {
        QVERIFY(QFile::remove(path));
    }
    // plain still holds "secret" from the first open, which would hide whether the refused call
    // wrote anything.
    plain.clear();
    QVERIFY(!seal.open(blob, &plain));
    QVERIFY(plain.isEmpty());
    if (change == QLatin1String("chmod")) {
        QByteArray again;
        QString error;
        QVERIFY(!seal.seal("secret", &again, &error));
        QVERIFY(error.contains(path));
        // The refusal is not permanent: with the mode back at 0600 the same object opens the old
        // blob again.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(seal.open(blob, &plain));
        QCOMPARE(plain, QByteArray("secret"));
    }
}

QTEST_GUILESS_MAIN(TestUserKeySeal)
#include "test-user-key-seal.moc"
