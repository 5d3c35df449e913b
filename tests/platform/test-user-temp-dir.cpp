/*
 * Checks which folder userTempDir picks, which permissions it ends up with, and what makes it give
 * up. One temporary root serves the whole run, and init() clears its subfolders and the
 * environment before each test and each data row, so a case first lays out its own folders and
 * variables and then calls the function. With XDG_RUNTIME_DIR set the folder is expected under it,
 * otherwise under XDG_CACHE_HOME, and with neither under .cache in HOME.
 */
#include "platform/user-temp-dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using OrvoPlatform::userTempDir;

namespace {
// Qt reports the owner's bits and those of the current user separately, so an exact comparison
// with a 0700 folder needs both sets.
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ExeUser;
}

class TestUserTempDir : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void underRuntimeFolder();
    void underCacheFolder_data();
    void underCacheFolder();
    void widerFolderNarrowed();
    void refused_data();
    void refused();

private:
    QTemporaryDir root;
};

void TestUserTempDir::init()
{
    QVERIFY(root.isValid());
    // The root outlives a single test: a file or link that refused() left at runtime/orvo would
    // otherwise meet the next row.
    for (const char* name : {"runtime", "cache", "home"})
        QDir(root.filePath(name)).removeRecursively();
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CACHE_HOME");
    // The fallback goes through HOME, so it points into the root and the account's real cache
    // stays untouched.
    qputenv("HOME", QFile::encodeName(root.filePath("home")));
}

void TestUserTempDir::underRuntimeFolder()
{
    QDir().mkpath(root.filePath("runtime"));
    // The trailing slash must not show in the result: "runtime/" still gives "runtime/orvo", with
    // one slash.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("runtime")) + "/");
    QString error;
    QCOMPARE(userTempDir(&error), root.filePath("runtime/orvo"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(QFile::permissions(root.filePath("runtime/orvo")), kPrivate);
}

void TestUserTempDir::underCacheFolder_data()
{
    QTest::addColumn<bool>("cacheSet");
    QTest::addColumn<QString>("expected");
    QTest::newRow("XDG_CACHE_HOME") << true << "cache/orvo/temp";
    QTest::newRow("home cache") << false << "home/.cache/orvo/temp";
}

void TestUserTempDir::underCacheFolder()
{
    QFETCH(bool, cacheSet);
    QFETCH(QString, expected);
    if (cacheSet) qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath("cache")));
    // init() removed both candidates, so the call has to create the missing parents as well as the
    // last folder.
    QCOMPARE(userTempDir(), root.filePath(expected));
    QCOMPARE(QFile::permissions(root.filePath(expected)), kPrivate);
}

void TestUserTempDir::widerFolderNarrowed()
{
    QDir().mkpath(root.filePath("runtime/orvo"));
    // Starts from mode 0707. An existing folder of one's own is accepted, but only after it is
    // brought back to 0700.
    QFile::setPermissions(root.filePath("runtime/orvo"), kPrivate | QFileDevice::ReadOther |
                                                             QFileDevice::ExeOther | QFileDevice::WriteOther);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("runtime")));
    QCOMPARE(userTempDir(), root.filePath("runtime/orvo"));
    QCOMPARE(QFile::permissions(root.filePath("runtime/orvo")), kPrivate);
}

// What sits at the folder's place: a file, a link to someone's folder, another user's folder.
void TestUserTempDir::refused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file") << "file";
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("other user") << "other";
}

void TestUserTempDir::refused()
{
    QFETCH(QString, kind);
    const QString place = root.filePath("runtime/orvo");
    // Creates "runtime" along the way and leaves "orvo" free for the case to fill.
    QDir().mkpath(root.filePath("runtime/elsewhere"));
    if (kind == "file") {
        QFile file(place);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == "link") {
        QVERIFY(QFile::link(root.filePath("runtime/elsewhere"), place));
    } else {
        if (::geteuid() != 0) QSKIP("needs root to hand a folder to another user");
        QDir().mkpath(place);
        QVERIFY(::chown(QFile::encodeName(place).constData(), 65534, 65534) == 0);
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath("runtime")));
    QString error;
    // A refusal is an empty path plus an error that names the place.
    QCOMPARE(userTempDir(&error), QString());
    QVERIFY(error.contains(place));
}

QTEST_GUILESS_MAIN(TestUserTempDir)
#include "test-user-temp-dir.moc"
