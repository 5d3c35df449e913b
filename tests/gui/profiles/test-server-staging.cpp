// New server files of a refresh or restore: staged beside the servers, moved
// in together, and swept at start when the run that wrote them died before
// listing them.
#include "gui/base/text-translation.h"
#include "gui/profiles/server-staging.h"
#include "gui/profiles/server-store.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList serverFilesOnDisk()
{
    return QDir(ServerStore::serversDir()).entryList({"server-*.json"}, QDir::Files);
}

QStringList stagingFolders()
{
    return QDir(ServerStore::serversDir())
        .entryList({".staging-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

QJsonObject profile(int n)
{
    return {{"serverName", QStringLiteral("S%1").arg(n)}, {"privateKey", QStringLiteral("k%1").arg(n)}};
}

} // namespace

class TestServerStaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commitMovesAllInOrder();
    void uncommittedLeavesNothing();
    void limit();
    void sweepRemovesWhatADeadRunLeft();
    void sweepSparesLivingRunsAndOtherFiles();

private:
    QTemporaryDir root_;
};

void TestServerStaging::initTestCase()
{
    QVERIFY(root_.isValid());
    OrvoTest::isolateFolders(root_);
    OrvoTest::isolateUserFolders(root_);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
    uiRussian = 0;
}

void TestServerStaging::init()
{
    QDir(ServerStore::serversDir()).removeRecursively();
}

void TestServerStaging::commitMovesAllInOrder()
{
    QString error;
    QStringList paths;
    {
        ServerStaging staging;
        for (int i = 0; i < 3; ++i)
            QVERIFY2(staging.add(profile(i), &error), qPrintable(error));
        QCOMPARE(staging.count(), 3);
        QVERIFY(serverFilesOnDisk().isEmpty()); // nothing among the servers before the move
        QCOMPARE(stagingFolders().size(), 1);
        paths = staging.commit(&error);
        QCOMPARE(paths.size(), 3);
        staging.settle();
    }
    QCOMPARE(serverFilesOnDisk().size(), 3);
    QVERIFY(stagingFolders().isEmpty());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QFileInfo(paths[i]).absolutePath(), ServerStore::serversDir());
        QVERIFY(QFileInfo(paths[i]).fileName().startsWith("server-"));
        QCOMPARE(ServerStore::configFromFile(paths[i]), profile(i));
        QFile file(paths[i]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("ORVO1")); // sealed like every server file
    }
    // A second batch in the same millisecond never takes an existing name.
    ServerStaging next;
    QVERIFY(next.add(profile(9), &error));
    const QStringList more = next.commit(&error);
    QCOMPARE(more.size(), 1);
    QVERIFY(!paths.contains(more[0]));
    QCOMPARE(serverFilesOnDisk().size(), 4);
}

void TestServerStaging::uncommittedLeavesNothing()
{
    QString error;
    {
        ServerStaging staging;
        QVERIFY(staging.add(profile(1), &error));
        QVERIFY(staging.add(profile(2), &error));
    }
    QVERIFY(serverFilesOnDisk().isEmpty());
    QVERIFY(stagingFolders().isEmpty());
    ServerStaging empty;
    QVERIFY(empty.commit(&error).isEmpty());

    // Moved in but never listed (the caller went before settling): they go too.
    {
        ServerStaging staging;
        QVERIFY(staging.add(profile(3), &error));
        const QStringList paths = staging.commit(&error);
        QCOMPARE(paths.size(), 1);
        QVERIFY(QFile::exists(paths.first()));
    }
    QVERIFY(serverFilesOnDisk().isEmpty());
    QVERIFY(stagingFolders().isEmpty());
}

void TestServerStaging::limit()
{
    QString error;
    ServerStaging staging;
    for (int i = 0; i < ServerStaging::kMaxServers; ++i)
        QVERIFY2(staging.add(profile(i), &error), qPrintable(error));
    QVERIFY(staging.isFull());
    QVERIFY(!staging.add(profile(-1), &error));
    QCOMPARE(error, QStringLiteral("more than 5000 servers"));
    QCOMPARE(staging.count(), 5000);
    QCOMPARE(ServerStaging::limitText(), QStringLiteral("Only the first 5000 servers were added"));
    uiRussian = 1;
    QCOMPARE(ServerStaging::limitText(), QStringLiteral("Добавлены только первые 5000 серверов"));
    uiRussian = 0;
}

// A run killed after moving its files in but before listing them: the next
// start removes those files (the listed one stays) and the run's folder.
void TestServerStaging::sweepRemovesWhatADeadRunLeft()
{
    const QString listedFile = ServerStore::serversDir() + "/listed-by-child";
    const pid_t child = ::fork();
    if (child == 0) {
        QString error;
        auto* staging = new ServerStaging; // never destroyed: the process dies holding it
        for (int i = 0; i < 3; ++i)
            staging->add(profile(i), &error);
        const QStringList paths = staging->commit(&error);
        QFile note(listedFile);
        if (paths.size() == 3 && note.open(QIODevice::WriteOnly)) note.write(paths[1].toUtf8());
        note.close();
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QFile note(listedFile);
    QVERIFY(note.open(QIODevice::ReadOnly));
    const QString listed = QString::fromUtf8(note.readAll());
    note.close();
    QVERIFY(note.remove());
    QCOMPARE(serverFilesOnDisk().size(), 3);
    QCOMPARE(stagingFolders().size(), 1);

    ServerStaging::sweep({listed});
    QCOMPARE(serverFilesOnDisk(), QStringList{QFileInfo(listed).fileName()});
    QVERIFY(stagingFolders().isEmpty());
}

// A folder whose run still lives is left alone; a journal never removes files
// outside the servers folder; server files no journal names stay.
void TestServerStaging::sweepSparesLivingRunsAndOtherFiles()
{
    QString error;
    ServerStore store(static_cast<QSettings*>(nullptr)); // file writes only: no settings
    const QString unlisted = store.writeServerFile(profile(7), &error);
    QVERIFY(!unlisted.isEmpty());
    const QString outside = root_.filePath("server-1.json");
    QFile(outside).open(QIODevice::WriteOnly);
    const QString dead = ServerStore::serversDir() + "/.staging-dead01";
    QVERIFY(QDir().mkpath(dead));
    QFile journal(dead + "/moved.json");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(
        QJsonDocument(QJsonArray{outside, ServerStore::serversDir() + "/../server-2.json"}).toJson());
    journal.close();

    ServerStaging living;
    QVERIFY(living.add(profile(1), &error));
    ServerStaging::sweep({});
    QCOMPARE(stagingFolders().size(), 1); // the living one
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(unlisted));
    QCOMPARE(living.commit(&error).size(), 1);
}

QTEST_GUILESS_MAIN(TestServerStaging)
#include "test-server-staging.moc"
