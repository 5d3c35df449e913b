// Backups: the document, its owner-only file, and a restore that replaces the
// servers and settings, refuses what is no usable backup, and deletes the old
// servers only once everything new is in place.
#include "gui/base/text-translation.h"
#include "gui/profiles/backup-document.h"
#include "gui/profiles/backup-restore.h"
#include "gui/profiles/server-store.h"
#include "tests/gui/profiles/profile-fixtures.h"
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

using OrvoTest::json;
using Outcome = BackupRestore::Outcome;

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a fixture");
}

QJsonObject backupOf(const char* servers, int active, const char* settings)
{
    return {{"orvoBackup", 1},
            {"active", active},
            {"servers", QJsonDocument::fromJson(servers).array()},
            {"settings", json(settings)}};
}

QString serverName(const QString& path)
{
    return ServerStore::configFromFile(path).value("serverName").toString();
}

} // namespace

class TestBackupRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void backupHoldsServersInOrderAndTheKeySubset();
    void backupFileIsOwnerOnly();
    void restoreReplacesServersAndSettings_data();
    void restoreReplacesServersAndSettings();
    void refusedBackupsChangeNothing_data();
    void refusedBackupsChangeNothing();
    void writeFailureChangesNothing();
    void otherFilesNeedConfirmation();

private:
    QStringList oldServers();
    void expectUnchanged(const QStringList& old);

    QTemporaryDir root_;
    QSettings* settings_ = nullptr;
    ServerStore* store_ = nullptr;
    BackupRestore* restore_ = nullptr;
    QList<bool> autostart_;
};

void TestBackupRestore::initTestCase()
{
    QVERIFY(root_.isValid());
    OrvoTest::isolateFolders(root_);
    OrvoTest::isolateUserFolders(root_);
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestBackupRestore::init()
{
    QDir(ServerStore::serversDir()).removeRecursively();
    QFile::remove(root_.filePath("settings.ini"));
    QDir().rmdir(root_.filePath("settings.ini"));
    settings_ = new QSettings(root_.filePath("settings.ini"), QSettings::IniFormat);
    store_ = new ServerStore(settings_);
    store_->catalog()->setDefaultPath(root_.filePath("orvo-config.json"));
    QFile::remove(store_->defaultPath());
    autostart_.clear();
    restore_ = new BackupRestore(store_, settings_, [this](bool on) { autostart_ << on; });
    uiRussian = 0;
}

void TestBackupRestore::cleanup()
{
    delete restore_;
    delete store_;
    delete settings_;
}

// Two listed servers, the second current, and a few settings.
QStringList TestBackupRestore::oldServers()
{
    const QString a = store_->writeServerFile(json(R"({"serverName":"Old A","privateKey":"ka"})"));
    const QString b = store_->writeServerFile(json(R"({"serverName":"Old B","privateKey":"kb"})"));
    store_->saveServerList({a, b});
    store_->setActiveServer(b);
    settings_->setValue("theme", "light");
    settings_->setValue("dnsPrimary", "192.0.2.53");
    settings_->setValue("failoverEnabled", true);
    return {a, b};
}

void TestBackupRestore::expectUnchanged(const QStringList& old)
{
    for (const QString& path : old)
        QVERIFY(QFile::exists(path));
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), old.size());
    QCOMPARE(settings_->value("serverList").toStringList(), old);
    QCOMPARE(settings_->value("lastConfig").toString(), old.last());
    QCOMPARE(store_->currentPath(), old.last());
    QCOMPARE(settings_->value("theme").toString(), QStringLiteral("light"));
    QVERIFY(!settings_->contains("lang"));
    QVERIFY(autostart_.isEmpty());
}

void TestBackupRestore::backupHoldsServersInOrderAndTheKeySubset()
{
    const QStringList old = oldServers();
    const QString unreadable = ServerStore::serversDir() + "/junk.json";
    writeBytes(unreadable, "not json");
    const QString third = store_->writeServerFile(json(R"({"serverName":"Old C"})"));
    store_->saveServerList({old.at(0), unreadable, old.at(1), third});
    store_->writeServerFile(json(R"({"serverName":"Unlisted"})"));
    settings_->setValue("killSwitchDnsExceptions", QStringList{"a.example", "b.example"});
    settings_->setValue("clusterVariant", 2);
    settings_->setValue("autoLaunch", true);
    settings_->setValue("subscriptionAutoUpdate", true);

    const QJsonObject backup = buildBackupJson(*store_, *settings_);
    QCOMPARE(backup.value("orvoBackup").toInt(), 1);
    QCOMPARE(backup.value("active").toInt(), 1); // the unreadable file does not count
    QStringList names;
    for (const QJsonValue& entry : backup.value("servers").toArray())
        names << entry.toObject().value("config").toObject().value("serverName").toString();
    QCOMPARE(names, QStringList({"Old A", "Old B", "Old C"}));
    QCOMPARE(
        backup.value("servers").toArray().first().toObject().value("config").toObject().value("privateKey"),
        QJsonValue("ka"));
    QCOMPARE(backup.value("settings").toObject(),
             json(R"({"theme":"light","dnsPrimary":"192.0.2.53","clusterVariant":2,"autoLaunch":true,
                      "killSwitchDnsExceptions":["a.example","b.example"]})"));
    QCOMPARE(backupSettingsKeys().size(), 26);
}

void TestBackupRestore::backupFileIsOwnerOnly()
{
    oldServers();
    const QString path = root_.filePath("ORVO.backup");
    writeBytes(path, "older backup");
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));
    QString error;
    QVERIFY(writeBackupFile(path, buildBackupJson(*store_, *settings_), &error));
    QCOMPARE(QFile::permissions(path) & kOthers, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(path) & kOwnerOnly, kOwnerOnly);
    const QJsonObject read = QJsonDocument::fromJson(readBytes(path)).object();
    QCOMPARE(read.value("servers").toArray().size(), 2);
    QVERIFY(readBytes(path).contains("\"kb\"")); // in the clear, as the warning says
    QVERIFY(backupWarningText().contains("passwords and private keys"));

    const QString fresh = root_.filePath("new.backup");
    QVERIFY(writeBackupFile(fresh, read, &error));
    QCOMPARE(QFile::permissions(fresh) & kOthers, QFileDevice::Permissions());
    QVERIFY(!writeBackupFile(root_.filePath("missing/dir/x.backup"), read, &error));
    QVERIFY(!error.isEmpty());
}

void TestBackupRestore::restoreReplacesServersAndSettings_data()
{
    QTest::addColumn<QString>("autoLaunch"); // the settings member, empty for none
    QTest::addColumn<QList<bool>>("switched");
    QTest::newRow("autostart on") << R"("autoLaunch":true,)" << QList<bool>{true};
    QTest::newRow("autostart as text") << R"("autoLaunch":"false",)" << QList<bool>{false};
    QTest::newRow("no autostart member") << QString() << QList<bool>();
}

void TestBackupRestore::restoreReplacesServersAndSettings()
{
    QFETCH(QString, autoLaunch);
    QFETCH(QList<bool>, switched);
    const QStringList old = oldServers();
    const QString settings = "{" + autoLaunch + R"("theme":"dark","lang":"ru","clusterVariant":3,
        "splitSitesVpn":["a.example"],"serverList":["/etc/passwd"],"failoverEnabled":false})";
    const QJsonObject backup = backupOf(R"([{"config":{"serverName":"New 1","privateKey":"k1"}},{"config":{}},
        {"config":{"serverName":"New 2"}},{"config":{"serverName":"New 3"}}])",
                                        2, settings.toUtf8().constData());
    const QString file = root_.filePath("restore.backup");
    writeBytes(file, QJsonDocument(backup).toJson());

    const BackupRestore::Result result = restore_->restoreFile(file, false);
    QCOMPARE(result.outcome, Outcome::Restored);
    for (const QString& path : old)
        QVERIFY(!QFile::exists(path));
    const QStringList list = settings_->value("serverList").toStringList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(serverName(list.at(0)), QStringLiteral("New 1"));
    QCOMPARE(serverName(list.at(1)), QStringLiteral("New 2"));
    QCOMPARE(serverName(list.at(2)), QStringLiteral("New 3"));
    QVERIFY(readBytes(list.at(0)).startsWith("ORVO1"));
    QCOMPARE(settings_->value("lastConfig").toString(), list.at(1)); // entry 2 of the backup
    QCOMPARE(store_->serverConfigPath(), list.at(1));
    QCOMPARE(settings_->value("theme").toString(), QStringLiteral("dark"));
    QCOMPARE(settings_->value("lang").toString(), QStringLiteral("ru"));
    QCOMPARE(settings_->value("clusterVariant").toInt(), 3);
    QCOMPARE(settings_->value("splitSitesVpn").toStringList(), QStringList{"a.example"});
    QCOMPARE(settings_->value("dnsPrimary").toString(), QStringLiteral("192.0.2.53")); // not in the backup
    QCOMPARE(settings_->value("failoverEnabled").toBool(), true);                      // not a backup key
    QCOMPARE(autostart_, switched);

    // Again: fresh names, the first restore's files gone.
    QCOMPARE(restore_->restoreFile(file, false).outcome, Outcome::Restored);
    const QStringList again = settings_->value("serverList").toStringList();
    QCOMPARE(again.size(), 3);
    for (const QString& path : list)
        QVERIFY(!again.contains(path) && !QFile::exists(path));
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), 3);
}

void TestBackupRestore::refusedBackupsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("message");
    const QString empty = "The backup holds no servers; nothing was changed";
    const QString foreign = "This backup was made by another version and cannot be restored";
    QTest::newRow("no servers")
        << QByteArray(R"({"orvoBackup":1,"active":-1,"servers":[],"settings":{"lang":"ru"}})") << empty;
    QTest::newRow("only empty entries")
        << QByteArray(R"({"orvoBackup":1,"servers":[{"config":{}},{}]})") << empty;
    QTest::newRow("another version")
        << QByteArray(
               R"({"orvoBackup":2,"servers":[{"config":{"serverName":"X"}}],"settings":{"lang":"ru"}})")
        << foreign;
    QTest::newRow("marker not a number")
        << QByteArray(R"({"orvoBackup":"yes","servers":[{"config":{"serverName":"X"}}]})") << foreign;
}

void TestBackupRestore::refusedBackupsChangeNothing()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, message);
    const QStringList old = oldServers();
    const QString file = root_.filePath("refused.backup");
    writeBytes(file, document);

    const BackupRestore::Result result = restore_->restoreFile(file, false);
    QCOMPARE(result.outcome, Outcome::Refused);
    QCOMPARE(result.message, message);
    expectUnchanged(old);
    QString error;
    QVERIFY(!restore_->restoreBackup(QJsonDocument::fromJson(document).object(), &error));
    QVERIFY(!error.isEmpty());
    expectUnchanged(old);
}

void TestBackupRestore::writeFailureChangesNothing()
{
    // Old servers outside the servers folder, and a file where that folder should be.
    const QStringList old = oldServers();
    QVERIFY(QFile::rename(ServerStore::serversDir(), root_.filePath("servers-away")));
    QStringList moved;
    for (const QString& path : old)
        moved << root_.filePath("servers-away/") + QFileInfo(path).fileName();
    store_->saveServerList(moved);
    store_->setActiveServer(moved.last());
    writeBytes(ServerStore::serversDir(), "a file");
    const QString file = root_.filePath("good.backup");
    writeBytes(
        file,
        QJsonDocument(backupOf(R"([{"config":{"serverName":"New"}}])", 0, R"({"lang":"ru"})")).toJson());

    const BackupRestore::Result result = restore_->restoreFile(file, false);
    QCOMPARE(result.outcome, Outcome::WriteFailed);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(result.path, ServerStore::serversDir());
    for (const QString& path : moved)
        QVERIFY(QFile::exists(path));
    QCOMPARE(settings_->value("serverList").toStringList(), moved);
    QCOMPARE(settings_->value("lastConfig").toString(), moved.last());
    QVERIFY(!settings_->contains("lang"));
    QVERIFY(QFile::remove(ServerStore::serversDir()));
}

void TestBackupRestore::otherFilesNeedConfirmation()
{
    const QStringList old = oldServers();
    QCOMPARE(restore_->restoreFile(QFINDTESTDATA("../../data/profiles/owg.conf"), true).outcome,
             Outcome::TunnelUp);

    const BackupRestore::Result result =
        restore_->restoreFile(QFINDTESTDATA("../../data/profiles/owg.conf"), false);
    QCOMPARE(result.outcome, Outcome::NeedsConfirmation);
    QVERIFY(!result.profile.value("privateKey").toString().isEmpty());
    expectUnchanged(old);
    QVERIFY(!QFile::exists(store_->defaultPath()));

    const QString junk = root_.filePath("notes.txt");
    writeBytes(junk, "just some notes");
    const BackupRestore::Result failed = restore_->restoreFile(junk, false);
    QCOMPARE(failed.outcome, Outcome::ImportFailed);
    QVERIFY(failed.error.startsWith("unrecognized format"));
    expectUnchanged(old);

    // The user said yes: the profile becomes the default server file and the current one.
    QString error;
    QVERIFY(restore_->applySingleProfile(result.profile, &error));
    QVERIFY(readBytes(store_->defaultPath()).startsWith("ORVO1"));
    QCOMPARE(ServerStore::configFromFile(store_->defaultPath()), result.profile);
    QCOMPARE(settings_->value("lastConfig").toString(), store_->defaultPath());
    QCOMPARE(store_->serverConfigPath(), store_->defaultPath());
    QCOMPARE(settings_->value("serverList").toStringList(), old);
}

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "test-backup-restore.moc"
