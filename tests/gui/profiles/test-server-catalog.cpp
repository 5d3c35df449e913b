// The servers' one owner: one change signal per change, the profile cache
// following the files, and the rules of the current server.
#include "gui/profiles/server-catalog.h"
#include "gui/profiles/server-store.h"
#include "tests/gui/profiles/profile-fixtures.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using OrvoTest::json;
using Changes = ServerCatalog::Changes;
using Step = std::function<void(ServerCatalog&, const QStringList&)>;
// Registers the callable type with Qt's meta-type system, so that addColumn<Step> can keep a
// lambda in a test row and QFETCH can take it out again as a value.
Q_DECLARE_METATYPE(Step)

class TestServerCatalog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test function; if a check in it fails, the test
    // functions are not run.
    void initTestCase();
    // QtTest calls init() and cleanup() around a test function once per data row, so every row
    // starts from a new store and an empty settings file.
    void init();
    void cleanup();
    // QtTest pairs this slot with oneSignalPerChange() by the `_data` suffix, so both names must
    // change together.
    void oneSignalPerChange_data();
    void oneSignalPerChange();
    void cacheFollowsTheFile();
    void rememberedFilesAreNotUnsealedAgain();
    void currentServerRules_data();
    void currentServerRules();
    void onlyTheCatalogueWritesTheSettings();

private:
    // Writes `count` server files and returns their paths in order of creation. It leaves the list
    // alone, so that a test can decide when and how the files get listed.
    QStringList writeServers(int count);
    // `count` servers listed, the first one current.
    QStringList listServers(int count);
    // The declaration order matters at destruction: members go in reverse, so the store goes
    // before the settings it points to, and both before the temporary folder.
    QTemporaryDir root_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<ServerStore> store_;
};

void TestServerCatalog::initTestCase()
{
    QVERIFY(root_.isValid());
    OrvoTest::isolateFolders(root_);
    OrvoTest::isolateUserFolders(root_);
    // Qt derives the default settings location and the standard application folders from these two
    // names.
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestServerCatalog::init()
{
    // This deletes the whole servers folder, so it depends on initTestCase() having redirected the
    // folders beforehand.
    QDir(ServerStore::serversDir()).removeRecursively();
    // The old file has to go before the QSettings below is created, since that object would
    // otherwise load the previous test's keys. cleanup() has already destroyed the earlier object,
    // so nothing can write the file back.
    QFile::remove(root_.filePath("settings.ini"));
    settings_ = std::make_unique<QSettings>(root_.filePath("settings.ini"), QSettings::IniFormat);
    // The store gets a plain pointer, so settings_ keeps ownership and has to outlive store_.
    store_ = std::make_unique<ServerStore>(settings_.get());
    store_->catalog()->setDefaultPath(root_.filePath("orvo-config.json"));
}

void TestServerCatalog::cleanup()
{
    // The store goes first because it was built on the raw settings pointer.
    store_.reset();
    settings_.reset();
}

QStringList TestServerCatalog::writeServers(int count)
{
    QStringList paths;
    // The contents are identical, so the files differ by path alone, which is what the list and
    // selection tests work with.
    for (int i = 0; i < count; ++i)
        paths << store_->writeServerFile(json(R"({"serverIpv4AddrIn":"192.0.2.1","privateKey":"k"})"));
    return paths;
}

// The files are listed before the first is selected. `count` must be at least 1, because paths[0]
// is read unconditionally.
QStringList TestServerCatalog::listServers(int count)
{
    const QStringList paths = writeServers(count);
    store_->catalog()->setList(paths);
    store_->catalog()->setCurrent(paths[0]);
    return paths;
}

void TestServerCatalog::oneSignalPerChange_data()
{
    // A row holds the step to run, the number of signals expected from it and the flags expected
    // in the first of them. In the steps, p[0] is the listed current server and p[1] the other
    // listed one.
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("emissions");
    QTest::addColumn<Changes>("what");
    // Default-constructed flags are empty; the rows that expect no signal use them as a filler.
    const Changes none;
    // The catalogue starts with servers a, b listed and a current.
    QTest::newRow("new list") << Step([](ServerCatalog& c, const QStringList& p) {
        // The same two paths in another order count as a change, while the row below passes them
        // in the existing order and expects silence.
        c.setList({p[1], p[0]});
    }) << 1 << Changes(ServerCatalog::ListChanged);
    QTest::newRow("same list") << Step([](ServerCatalog& c, const QStringList& p) {
        c.setList({p[0], p[1]});
    }) << 0 << none;
    QTest::newRow("new current") << Step([](ServerCatalog& c, const QStringList& p) { c.setCurrent(p[1]); })
                                 << 1 << Changes(ServerCatalog::CurrentChanged);
    QTest::newRow("same current") << Step([](ServerCatalog& c, const QStringList& p) { c.setCurrent(p[0]); })
                                  << 0 << none;
    // Following a server raises the same flag as selecting it. The difference lies in what gets
    // saved, which currentServerRules() checks.
    QTest::newRow("followed") << Step([](ServerCatalog& c, const QStringList& p) { c.follow(p[1]); }) << 1
                              << Changes(ServerCatalog::CurrentChanged);
    QTest::newRow("cleared") << Step([](ServerCatalog& c, const QStringList&) { c.clearCurrent(); }) << 1
                             << Changes(ServerCatalog::CurrentChanged);
    QTest::newRow("listed file written")
        << Step([](ServerCatalog& c, const QStringList& p) { c.profileWritten(p[1]); }) << 1
        << Changes(ServerCatalog::ProfileChanged);
    QTest::newRow("unlisted file written")
        << Step([](ServerCatalog& c, const QStringList&) { c.profileWritten("/nowhere/else.json"); }) << 0
        << none;
    // Dropping p[0] removes the current server too, so one setList() call has two effects, and
    // both flags must arrive in the same signal.
    QTest::newRow("current leaves the list")
        << Step([](ServerCatalog& c, const QStringList& p) { c.setList({p[1]}); }) << 1
        << (ServerCatalog::ListChanged | ServerCatalog::CurrentChanged);
    QTest::newRow("batch") << Step([](ServerCatalog& c, const QStringList& p) {
        // The batch object holds signals back until it leaves scope at the end of the lambda. The
        // three calls below would otherwise announce themselves separately; here their flags are
        // joined in one signal.
        ServerCatalog::Batch batch(&c);
        c.setCurrent(p[1]);
        c.setList({p[1]});
        c.profileWritten(p[1]);
    }) << 1 << (ServerCatalog::ListChanged | ServerCatalog::CurrentChanged | ServerCatalog::ProfileChanged);
    QTest::newRow("nested batches") << Step([](ServerCatalog& c, const QStringList& p) {
        ServerCatalog::Batch outer(&c);
        {
            // The inner batch closes while the outer one is still open, so its end must not emit.
            // If it did, the current change and the later list change would give two signals
            // instead of the expected one.
            ServerCatalog::Batch inner(&c);
            c.setCurrent(p[1]);
        }
        c.setList({p[1], p[0]});
    }) << 1 << (ServerCatalog::ListChanged | ServerCatalog::CurrentChanged);
    QTest::newRow("empty batch") << Step([](ServerCatalog& c, const QStringList&) {
        // Closing a batch in which nothing changed must stay silent.
        ServerCatalog::Batch b(&c);
    }) << 0 << none;
}

void TestServerCatalog::oneSignalPerChange()
{
    QFETCH(Step, step);
    QFETCH(int, emissions);
    QFETCH(Changes, what);
    ServerCatalog* catalog = store_->catalog();
    const QStringList paths = listServers(2);
    // The spy is attached after listServers(), so the signals of the setup are not counted.
    QSignalSpy changed(catalog, &ServerCatalog::changed);
    step(*catalog, paths);
    QCOMPARE(changed.size(), emissions);
    // With zero emissions the spy is empty and first() would have nothing to return, hence the
    // guard.
    if (emissions) QCOMPARE(changed.first().first().value<Changes>(), what);
}

void TestServerCatalog::cacheFollowsTheFile()
{
    ServerCatalog* catalog = store_->catalog();
    const QString path =
        store_->writeServerFile(json(R"({"serverName":"One","serverIpv4AddrIn":"192.0.2.1"})"));
    QCOMPARE(catalog->profile(path).value("serverName").toString(), QString("One"));
    // The first look-up above has already unsealed the file. The later checks compare against this
    // baseline, so they don't depend on the counter's absolute value.
    const int misses = catalog->unsealCount();
    QCOMPARE(catalog->profile(path).value("serverName").toString(), QString("One"));
    QCOMPARE(catalog->unsealCount(), misses); // unchanged file: no second unseal

    // Rewritten at once with the same size: the times may not move, the bytes do.
    QString error;
    // "One" and "Two" have the same length, so the size can't reveal the change. The writer is a
    // static function that isn't given this catalogue, so the next profile() call has to notice
    // the new contents by itself.
    QVERIFY(ServerStore::writeProfileTo(path, json(R"({"serverName":"Two","serverIpv4AddrIn":"192.0.2.1"})"),
                                        &error));
    QCOMPARE(catalog->profile(path).value("serverName").toString(), QString("Two"));
    QCOMPARE(catalog->unsealCount(), misses + 1);

    // A file settled long ago is trusted by its times alone.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Setting the time back an hour changes the stamp but not the bytes. The first look-up after
    // it meets the changed time, the second a settled one, and neither may unseal again: the
    // counter stays at misses + 1.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(catalog->profile(path).value("serverName").toString(), QString("Two"));
    QCOMPARE(catalog->profile(path).value("serverName").toString(), QString("Two"));
    QCOMPARE(catalog->unsealCount(), misses + 1);

    // A rename through the store reads the cached profile and invalidates it.
    QCOMPARE(store_->renameServer(path, "Three", &error), ServerStore::Rename::Renamed);
    QCOMPARE(catalog->profile(path).value("serverName").toString(), QString("Three"));

    // Once the file is gone, the cached "Three" must not be returned; the look-up gives an empty
    // object.
    QVERIFY(QFile::remove(path));
    QVERIFY(catalog->profile(path).isEmpty());
}

// A batch writer hands its files over: listing them unseals nothing, a later
// rewrite is still seen, and a file that leaves the list leaves the cache.
void TestServerCatalog::rememberedFilesAreNotUnsealedAgain()
{
    ServerCatalog* catalog = store_->catalog();
    const QStringList paths = writeServers(3);
    QList<ServerCatalog::Written> written;
    for (int i = 0; i < paths.size(); ++i) {
        // The profile handed over differs on purpose from the file, which holds an address and a
        // key but no serverName. Getting "S0", "S1" and "S2" back below therefore proves that the
        // answers come from the remembered entries and not from disk.
        written << ServerCatalog::written(paths[i],
                                          QJsonObject{{"serverName", QStringLiteral("S%1").arg(i)}});
        QVERIFY(written.last().stamp.exists);
    }
    // An entry for a missing file can be built as well; its stamp records that the file does not
    // exist, and remember() must cope with it among the real ones.
    written << ServerCatalog::written(root_.filePath("gone.json"), {});
    QVERIFY(!written.last().stamp.exists);
    catalog->remember(written);
    catalog->setList(paths);
    const int misses = catalog->unsealCount();
    for (int i = 0; i < paths.size(); ++i) {
        // The flag starts at the opposite of the expected answer, so the check passes only if
        // profile() sets it. The missing file below does the same from true.
        bool exists = false;
        QCOMPARE(catalog->profile(paths[i], &exists).value("serverName").toString(),
                 QStringLiteral("S%1").arg(i));
        QVERIFY(exists);
    }
    QCOMPARE(catalog->unsealCount(), misses);
    bool exists = true;
    QVERIFY(catalog->profile(root_.filePath("gone.json"), &exists).isEmpty());
    QVERIFY(!exists);

    QString error;
    // The remembered entry must not hide a later write: the new name is seen at the cost of one
    // unseal.
    QVERIFY(ServerStore::writeProfileTo(paths[0], json(R"({"serverName":"Longer name"})"), &error));
    QCOMPARE(catalog->profile(paths[0]).value("serverName").toString(), QString("Longer name"));
    QCOMPARE(catalog->unsealCount(), misses + 1);

    // Off the list (and not current): the next look-up reads the file again.
    catalog->setCurrent(paths[0]);
    // paths[0] stays listed and current, while paths[1] is neither any more and drops out of the
    // cache. The key "k" exists only in the file, not in the profile handed over, so finding it
    // proves a real read, the second since the baseline.
    catalog->setList({paths[0]});
    QCOMPARE(catalog->profile(paths[1]).value("privateKey").toString(), QString("k"));
    QCOMPARE(catalog->unsealCount(), misses + 2);
}

void TestServerCatalog::currentServerRules_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<int>("expectedCurrent");  // index into the three files; -1: none
    QTest::addColumn<QString>("expectedLast"); // same, as saved; "" none, "-" unchanged
    QTest::newRow("selected") << Step([](ServerCatalog& c, const QStringList& p) { c.setCurrent(p[2]); }) << 2
                              << "2";
    // follow() moves the current server to p[1] but leaves the saved choice at p[0]; selecting, as
    // in the row above, changes both.
    QTest::newRow("followed only") << Step([](ServerCatalog& c, const QStringList& p) { c.follow(p[1]); })
                                   << 1 << "-";
    QTest::newRow("replaced moves to its replacement") << Step([](ServerCatalog& c, const QStringList& p) {
        // The replacement is selected before the old current server leaves the list. By the time
        // setList() drops p[0], p[2] is current and still listed, so nothing gets cleared.
        ServerCatalog::Batch batch(&c);
        c.setCurrent(p[2]);
        c.setList({p[1], p[2]});
    }) << 2 << "2";
    // When the current server merely drops off the list, no other takes its place, yet the saved
    // path still names p[0]. An explicit clearCurrent(), in the last row, empties the saved path
    // too.
    QTest::newRow("deleted clears") << Step([](ServerCatalog& c, const QStringList& p) {
        c.setList({p[1], p[2]});
    }) << -1 << "-";
    QTest::newRow("another deleted stays") << Step([](ServerCatalog& c, const QStringList& p) {
        c.setList({p[0], p[2]});
    }) << 0 << "-";
    QTest::newRow("cleared") << Step([](ServerCatalog& c, const QStringList&) { c.clearCurrent(); }) << -1
                             << "";
}

void TestServerCatalog::currentServerRules()
{
    QFETCH(Step, step);
    QFETCH(int, expectedCurrent);
    QFETCH(QString, expectedLast);
    ServerCatalog* catalog = store_->catalog();
    const QStringList paths = listServers(3);
    step(*catalog, paths);
    QCOMPARE(catalog->currentPath(), expectedCurrent < 0 ? QString() : paths[expectedCurrent]);
    // "-" stands for paths[0] because listServers() selected, and thereby saved, the first file.
    // Otherwise the text is an index: "2" becomes paths[2].
    const QString last = expectedLast == "-"      ? paths[0]
                         : expectedLast.isEmpty() ? QString()
                                                  : paths[expectedLast.toInt()];
    QCOMPARE(catalog->lastConfig(), last);
}

// The store's list and selection operations all land in the catalogue.
void TestServerCatalog::onlyTheCatalogueWritesTheSettings()
{
    ServerCatalog* catalog = store_->catalog();
    QSignalSpy changed(catalog, &ServerCatalog::changed);
    QString error;
    const QString imported =
        store_->storeImported(json(R"({"serverIpv4AddrIn":"192.0.2.9","privateKey":"k"})"), false, &error);
    QVERIFY2(!imported.isEmpty(), qPrintable(error));
    QCOMPARE(changed.size(), 1); // listed and made current: one signal
    // The values are read through the same QSettings object the store was given, so no sync to
    // disk is needed first.
    QCOMPARE(settings_->value("serverList").toStringList(), QStringList{imported});
    QCOMPARE(settings_->value("lastConfig").toString(), imported);
    const QStringList more = writeServers(1);
    store_->addToServerList(more[0]);
    QCOMPARE(store_->setActiveServer(more[0]), ServerStore::Selection::Changed);
    // Drops the signals from adding and selecting, so that the next count covers the removal
    // alone.
    changed.clear();
    QVERIFY(store_->removeServer(more[0], &error));
    QCOMPARE(changed.size(), 1);
    // Removing the active server through the store selects and saves a remaining one, unlike a
    // bare setList() on the catalogue, which leaves no current server.
    QCOMPARE(catalog->currentPath(), imported); // the first remaining one
    QCOMPARE(settings_->value("lastConfig").toString(), imported);
    QVERIFY(store_->removeServer(imported, &error));
    QVERIFY(catalog->currentPath().isEmpty());
    // After the last server is removed the key itself is gone, not just emptied.
    QVERIFY(!settings_->contains("lastConfig"));
}

// The main function creates a QCoreApplication, so the test needs no display. The moc include
// below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestServerCatalog)
#include "test-server-catalog.moc"
