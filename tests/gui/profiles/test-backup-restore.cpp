// Backups: the document, its owner-only file, and a restore that replaces the
// servers and settings, refuses what is no usable backup, and deletes the old
// servers only once everything new is in place.
#include "gui/base/text-translation.h"
#include "gui/profiles/backup-document.h"
#include "gui/profiles/backup-restore.h"
#include "gui/profiles/server-staging.h"
#include "gui/profiles/server-store.h"
#include "gui/settings/restored-setting-rules.h"
#include "tests/gui/profiles/profile-fixtures.h"
#include "tests/support/memory-peak.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
// Used as a mask on the rights read back: a single bit left over means someone besides the owner
// has access. Masking is needed because Qt also reports the current user's rights, so comparing
// the whole value with kOwnerOnly would fail.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// Returns empty bytes for a file that cannot be read, so the content checks on the result then
// fail.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stops the whole run on failure. A QVERIFY in a helper would leave just the helper, and the test
// would go on with a missing fixture.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a fixture");
}

// Builds a version 1 backup from JSON texts. Each element of `servers` wraps its profile in a
// "config" member, and `active` is a position in that array.
QJsonObject backupOf(const char* servers, int active, const char* settings)
{
    return {{"orvoBackup", 1},
            {"active", active},
            {"servers", QJsonDocument::fromJson(servers).array()},
            {"settings", json(settings)}};
}

// Reads through the store because server files are kept in sealed form, not as plain JSON.
QString serverName(const QString& path)
{
    return ServerStore::configFromFile(path).value("serverName").toString();
}

} // namespace

// Each test gets a new settings file, store and restorer in one shared temporary folder; init()
// clears the known leftovers there.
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
    void restoredValuesFollowThePagesRules_data();
    void restoredValuesFollowThePagesRules();
    void badValuesAreNamedAndTheRestRestores();
    void withoutRulesNoSettingIsStored();
    void serversBeyondTheLimitAreLeftOut();
    void oversizedFilesAreNotRead_data();
    void oversizedFilesAreNotRead();

private:
    QStringList oldServers();
    void expectUnchanged(const QStringList& old);

    QTemporaryDir root_;
    QSettings* settings_ = nullptr;
    ServerStore* store_ = nullptr;
    BackupRestore* restore_ = nullptr;
    // The values passed to the autostart callback, in order. An empty list means that a restore
    // never touched autostart.
    QList<bool> autostart_;
};

void TestBackupRestore::initTestCase()
{
    QVERIFY(root_.isValid());
    // Comes before the first use of the store, so that the tests do not work on the real user's
    // folders.
    OrvoTest::isolateFolders(root_);
    OrvoTest::isolateUserFolders(root_);
    // Qt builds its per-application folders from these two names, so they are set before any path
    // is asked for.
    QCoreApplication::setOrganizationName("ORVO");
    QCoreApplication::setApplicationName("orvo-gui");
}

void TestBackupRestore::init()
{
    QDir(ServerStore::serversDir()).removeRecursively();
    QFile::remove(root_.filePath("settings.ini"));
    // QFile::remove() does not delete a directory, so this covers a directory standing under that
    // name. When there is nothing to remove it just returns false.
    QDir().rmdir(root_.filePath("settings.ini"));
    settings_ = new QSettings(root_.filePath("settings.ini"), QSettings::IniFormat);
    store_ = new ServerStore(settings_);
    store_->catalog()->setDefaultPath(root_.filePath("orvo-config.json"));
    // otherFilesNeedConfirmation() creates this file and also checks that it is absent beforehand.
    QFile::remove(store_->defaultPath());
    autostart_.clear();
    // The callback records the requested state and switches nothing on the machine. The rules
    // decide which setting values may be stored; withoutRulesNoSettingIsStored() shows the result
    // of leaving them out.
    restore_ = new BackupRestore(
        store_, settings_, [this](bool on) { autostart_ << on; }, RestoredSettingRules::forRestore());
    uiRussian = 0;
}

void TestBackupRestore::cleanup()
{
    // Deleted in reverse order of creation, because the restorer was given the store and the
    // settings, and the store was given the settings.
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
    // The last listed server is the current one; expectUnchanged() relies on this when it compares
    // the current path with old.last().
    store_->setActiveServer(b);
    settings_->setValue("theme", "light");
    settings_->setValue("dnsPrimary", "192.0.2.53");
    // Not among the backed-up keys, so it shows whether a backup or restore goes beyond its own
    // subset.
    settings_->setValue("failoverEnabled", true);
    return {a, b};
}

// Checks files, list, current server, settings and autostart together. A failed check leaves just
// this helper, but the test is already marked as failed.
void TestBackupRestore::expectUnchanged(const QStringList& old)
{
    for (const QString& path : old)
        QVERIFY(QFile::exists(path));
    // Counting the files also finds new server files left behind by a restore that gave up
    // halfway.
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), old.size());
    QCOMPARE(settings_->value("serverList").toStringList(), old);
    QCOMPARE(settings_->value("lastConfig").toString(), old.last());
    QCOMPARE(store_->currentPath(), old.last());
    QCOMPARE(settings_->value("theme").toString(), QStringLiteral("light"));
    // oldServers() never sets "lang", while several refused backups carry it, so its presence
    // would show that settings were written before the refusal.
    QVERIFY(!settings_->contains("lang"));
    QVERIFY(autostart_.isEmpty());
}

void TestBackupRestore::backupHoldsServersInOrderAndTheKeySubset()
{
    const QStringList old = oldServers();
    // The junk file sits between the two good servers. Old B is at position 2 of the saved list
    // but at position 1 of the backup, so "active" has to be counted over the servers actually
    // written.
    const QString unreadable = ServerStore::serversDir() + "/junk.json";
    writeBytes(unreadable, "not json");
    const QString third = store_->writeServerFile(json(R"({"serverName":"Old C"})"));
    store_->saveServerList({old.at(0), unreadable, old.at(1), third});
    // The file exists in the servers folder but is not in the list, so it must stay out: the
    // backup follows the list, not the folder.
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
    // Comparing the whole object also catches extra keys: subscriptionAutoUpdate, failoverEnabled,
    // serverList and lastConfig are set in the store and must not appear.
    QCOMPARE(backup.value("settings").toObject(),
             json(R"({"theme":"light","dnsPrimary":"192.0.2.53","clusterVariant":2,"autoLaunch":true,
                      "killSwitchDnsExceptions":["a.example","b.example"]})"));
    // Pins the number of keys, so adding or dropping one fails here until this count is changed
    // too.
    QCOMPARE(backupSettingsKeys().size(), 26);
}

void TestBackupRestore::backupFileIsOwnerOnly()
{
    oldServers();
    const QString path = root_.filePath("ORVO.backup");
    writeBytes(path, "older backup");
    // The older file is made readable by group and others, so the check shows that overwriting
    // narrows the rights and does not keep those of the existing file.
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
    // The same rule for a file that did not exist, where the default creation rights would
    // otherwise apply.
    QVERIFY(writeBackupFile(fresh, read, &error));
    QCOMPARE(QFile::permissions(fresh) & kOthers, QFileDevice::Permissions());
    // The writer does not create missing folders: it returns false and fills in the error.
    QVERIFY(!writeBackupFile(root_.filePath("missing/dir/x.backup"), read, &error));
    QVERIFY(!error.isEmpty());
}

void TestBackupRestore::restoreReplacesServersAndSettings_data()
{
    // The text is pasted in front of the other members, which is why each non-empty value ends
    // with a comma.
    QTest::addColumn<QString>("autoLaunch"); // the settings member, empty for none
    QTest::addColumn<QList<bool>>("switched");
    QTest::newRow("autostart on") << R"("autoLaunch":true,)" << QList<bool>{true};
    // A switch given as the text "false" has to arrive as the bool false; any non-empty text read
    // as true would turn autostart on.
    QTest::newRow("autostart as text") << R"("autoLaunch":"false",)" << QList<bool>{false};
    // Without the member the callback must not be called at all, which differs from calling it
    // with false.
    QTest::newRow("no autostart member") << QString() << QList<bool>();
}

void TestBackupRestore::restoreReplacesServersAndSettings()
{
    QFETCH(QString, autoLaunch);
    QFETCH(QList<bool>, switched);
    const QStringList old = oldServers();
    // "serverList" and "failoverEnabled" do not belong in a backup. Taking over the first would
    // point the app at a path chosen by the file, so both must be ignored.
    const QString settings = "{" + autoLaunch + R"("theme":"dark","lang":"ru","clusterVariant":3,
        "splitSitesVpn":["a.example"],"serverList":["/etc/passwd"],"failoverEnabled":false})";
    // The second entry is empty and gets skipped, while the active position 2 counts it. It
    // therefore means "New 2", which ends up at position 1 of the restored list.
    const QJsonObject backup = backupOf(R"([{"config":{"serverName":"New 1","privateKey":"k1"}},{"config":{}},
        {"config":{"serverName":"New 2"}},{"config":{"serverName":"New 3"}}])",
                                        2, settings.toUtf8().constData());
    const QString file = root_.filePath("restore.backup");
    writeBytes(file, QJsonDocument(backup).toJson());

    // The second argument says whether the tunnel is up; otherFilesNeedConfirmation() shows that
    // true ends the call with TunnelUp.
    const BackupRestore::Result result = restore_->restoreFile(file, false);
    QCOMPARE(result.outcome, Outcome::Restored);
    for (const QString& path : old)
        QVERIFY(!QFile::exists(path));
    const QStringList list = settings_->value("serverList").toStringList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(serverName(list.at(0)), QStringLiteral("New 1"));
    QCOMPARE(serverName(list.at(1)), QStringLiteral("New 2"));
    QCOMPARE(serverName(list.at(2)), QStringLiteral("New 3"));
    // The profiles lie in the clear in the backup but are sealed again when stored.
    QVERIFY(readBytes(list.at(0)).startsWith("ORVO1"));
    QCOMPARE(settings_->value("lastConfig").toString(), list.at(1)); // entry 2 of the backup
    QCOMPARE(store_->serverConfigPath(), list.at(1));
    QCOMPARE(settings_->value("theme").toString(), QStringLiteral("dark"));
    QCOMPARE(settings_->value("lang").toString(), QStringLiteral("ru"));
    QCOMPARE(settings_->value("clusterVariant").toInt(), 3);
    QCOMPARE(settings_->value("splitSitesVpn").toStringList(), QStringList{"a.example"});
    QCOMPARE(settings_->value("dnsPrimary").toString(), QStringLiteral("192.0.2.53")); // not in the backup
    QCOMPARE(settings_->value("failoverEnabled").toBool(), true);                      // not a backup key
    // One call per restore at most, with the value already turned into a bool. The comparison
    // comes before the second restore, which calls again.
    QCOMPARE(autostart_, switched);

    // Again: fresh names, the first restore's files gone.
    QCOMPARE(restore_->restoreFile(file, false).outcome, Outcome::Restored);
    const QStringList again = settings_->value("serverList").toStringList();
    QCOMPARE(again.size(), 3);
    // New names are what make the order possible: the new files can all be in place before the old
    // ones are deleted, even when the same backup is restored twice.
    for (const QString& path : list)
        QVERIFY(!again.contains(path) && !QFile::exists(path));
    // Three files after two restores: neither the skipped entry nor the first round left one
    // behind.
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
    // An entry with an empty config and one without a config both count as no server, so this
    // backup is as empty as the one above.
    QTest::newRow("only empty entries")
        << QByteArray(R"({"orvoBackup":1,"servers":[{"config":{}},{}]})") << empty;
    QTest::newRow("another version")
        << QByteArray(
               R"({"orvoBackup":2,"servers":[{"config":{"serverName":"X"}}],"settings":{"lang":"ru"}})")
        << foreign;
    // A marker that is present but not a number still makes the file a backup: it is refused as a
    // foreign version and not passed on as some other kind of file to import.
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
    // Checked after each of the two ways in, so the second check also covers what restoreFile()
    // did.
    expectUnchanged(old);
    QString error;
    // The direct call must refuse the same documents by itself, without the checks that
    // restoreFile() makes around it.
    QVERIFY(!restore_->restoreBackup(QJsonDocument::fromJson(document).object(), &error));
    QVERIFY(!error.isEmpty());
    expectUnchanged(old);
}

void TestBackupRestore::writeFailureChangesNothing()
{
    // Old servers outside the servers folder, and a file where that folder should be.
    const QStringList old = oldServers();
    // Moves the old servers away so that their folder's name is free, while the files themselves
    // stay readable.
    QVERIFY(QFile::rename(ServerStore::serversDir(), root_.filePath("servers-away")));
    QStringList moved;
    for (const QString& path : old)
        moved << root_.filePath("servers-away/") + QFileInfo(path).fileName();
    // The list now points at the moved files, so a restore that deleted old servers too early
    // would remove these.
    store_->saveServerList(moved);
    store_->setActiveServer(moved.last());
    // A plain file under the folder's name makes creating anything inside it fail. Unlike removed
    // write rights, this also works when the tests run as root.
    writeBytes(ServerStore::serversDir(), "a file");
    const QString file = root_.filePath("good.backup");
    writeBytes(
        file,
        QJsonDocument(backupOf(R"([{"config":{"serverName":"New"}}])", 0, R"({"lang":"ru"})")).toJson());

    const BackupRestore::Result result = restore_->restoreFile(file, false);
    QCOMPARE(result.outcome, Outcome::WriteFailed);
    QVERIFY(!result.error.isEmpty());
    // The result names the place that could not be written, so the user can be told where the
    // problem is.
    QCOMPARE(result.path, ServerStore::serversDir());
    // Spelled out here because expectUnchanged() counts the files in the servers folder, and that
    // folder does not exist in this test.
    for (const QString& path : moved)
        QVERIFY(QFile::exists(path));
    QCOMPARE(settings_->value("serverList").toStringList(), moved);
    QCOMPARE(settings_->value("lastConfig").toString(), moved.last());
    QVERIFY(!settings_->contains("lang"));
    // Needed for the next test: init() clears this path as a directory, which does not remove a
    // plain file.
    QVERIFY(QFile::remove(ServerStore::serversDir()));
}

void TestBackupRestore::otherFilesNeedConfirmation()
{
    const QStringList old = oldServers();
    // With the tunnel up the answer is TunnelUp even for a readable profile, so that check comes
    // before the question to the user.
    QCOMPARE(restore_->restoreFile(QFINDTESTDATA("../../data/profiles/owg.conf"), true).outcome,
             Outcome::TunnelUp);

    const BackupRestore::Result result =
        restore_->restoreFile(QFINDTESTDATA("../../data/profiles/owg.conf"), false);
    // A single profile is no backup. It is parsed and handed back in the result, and nothing is
    // stored until applySingleProfile() is called with it.
    QCOMPARE(result.outcome, Outcome::NeedsConfirmation);
    QVERIFY(!result.profile.value("privateKey").toString().isEmpty());
    expectUnchanged(old);
    QVERIFY(!QFile::exists(store_->defaultPath()));

    const QString junk = root_.filePath("notes.txt");
    writeBytes(junk, "just some notes");
    const BackupRestore::Result failed = restore_->restoreFile(junk, false);
    // A file that is neither a backup nor a profile ends with the importer's own error text.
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
    // The accepted profile lives in the default file beside the list, so the old servers stay
    // listed and are not replaced as with a backup.
    QCOMPARE(settings_->value("serverList").toStringList(), old);
}

void TestBackupRestore::restoredValuesFollowThePagesRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");   // JSON
    QTest::addColumn<QVariant>("stored"); // invalid: refused
    // A default QVariant is invalid, which no accepted value is, so it can mark the refused rows;
    // an empty string or empty list stays a valid result.
    const QVariant refused;
    QTest::newRow("exceptions: addresses")
        << "killSwitchDnsExceptions"
        << R"(["192.0.2.1","198.51.100.2"])" << QVariant(QStringList{"192.0.2.1", "198.51.100.2"});
    // One bad element refuses the whole list; the valid address beside it is not stored on its
    // own.
    QTest::newRow("exceptions: not an ip") << "killSwitchDnsExceptions"
                                           << R"(["192.0.2.1","not-an-ip"])" << refused;
    QTest::newRow("exceptions: a host name") << "killSwitchDnsExceptions"
                                             << R"(["dns.example"])" << refused;
    QTest::newRow("exceptions: not a list") << "killSwitchDnsExceptions"
                                            << R"("192.0.2.1")" << refused;
    QTest::newRow("geo: known codes") << "geoCategories"
                                      << R"(["cn","ru"])" << QVariant(QStringList{"cn", "ru"});
    // The empty list is accepted and stored as it is; it is not replaced by a list holding "ru".
    QTest::newRow("geo: empty means ru") << "geoCategories"
                                         << "[]" << QVariant(QStringList{});
    QTest::newRow("geo: a path") << "geoCategories"
                                 << R"(["ru","../x"])" << refused;
    QTest::newRow("geo: unknown code") << "geoCategories"
                                       << R"(["zz"])" << refused;
    QTest::newRow("lang: ru") << "lang"
                              << R"("ru")" << QVariant("ru");
    QTest::newRow("lang: en") << "lang"
                              << R"("en")" << QVariant("en");
    QTest::newRow("lang: a path") << "lang"
                                  << R"("../../etc/passwd")" << refused;
    // The form of the code is fine, but it is not one of the languages there is a file for.
    QTest::newRow("lang: no file for it") << "lang"
                                          << R"("de")" << refused;
    QTest::newRow("lang: a number") << "lang"
                                    << "7" << refused;
    QTest::newRow("dns: address") << "dnsPrimary"
                                  << R"("192.0.2.53")" << QVariant("192.0.2.53");
    QTest::newRow("dns: ipv6") << "dnsSecondary"
                               << R"("2001:db8::53")" << QVariant("2001:db8::53");
    // Empty text is a valid value for a DNS field, unlike text that is no address.
    QTest::newRow("dns: empty") << "dnsSecondary"
                                << R"("")" << QVariant("");
    // In the raw literal the \n is a JSON escape, so the parsed value holds a real line break
    // followed by something that reads like a second resolver line. Checking just the start of the
    // value would let it through.
    QTest::newRow("dns: newline") << "dnsPrimary"
                                  << R"("192.0.2.53\nnameserver 203.0.113.1")" << refused;
    // Values are not trimmed into shape: an address with a leading blank is refused.
    QTest::newRow("dns: blanks") << "dnsPrimary"
                                 << R"(" 192.0.2.53")" << refused;
    QTest::newRow("dns: host name") << "dnsPrimary"
                                    << R"("dns.example")" << refused;
    QTest::newRow("dns: scoped ipv6") << "dnsPrimary"
                                      << R"("fe80::1%eth0")" << refused;
    QTest::newRow("theme: light") << "theme"
                                  << R"("light")" << QVariant("light");
    QTest::newRow("theme: system") << "theme"
                                   << R"("system")" << QVariant("system");
    QTest::newRow("theme: unknown") << "theme"
                                    << R"("neon")" << refused;
    QTest::newRow("switch: true") << "killSwitchEnabled"
                                  << "true" << QVariant(true);
    // "true" and "false" are accepted as text and stored as switches; other words and numbers, as
    // in the next two rows, are refused.
    QTest::newRow("switch: text false") << "autoConnect"
                                        << R"("false")" << QVariant(false);
    QTest::newRow("switch: other text") << "notifyState"
                                        << R"("yes")" << refused;
    QTest::newRow("switch: a number") << "simpleMode"
                                      << "1" << refused;
    QTest::newRow("variant: 3") << "clusterVariant"
                                << "3" << QVariant(3);
    QTest::newRow("variant: out of range") << "clusterVariant"
                                           << "99" << refused;
    // Refused and not rounded, since 2 or 3 would be a choice the backup did not make.
    QTest::newRow("variant: fraction") << "clusterVariant"
                                       << "2.5" << refused;
    // A whole number written as text is accepted, just as the switches accept their words.
    QTest::newRow("variant: text digits") << "clusterVariant"
                                          << R"("5")" << QVariant(5);
    QTest::newRow("app mode: 2") << "splitAppsMode"
                                 << "2" << QVariant(2);
    // 0 lies below the modes this setting knows; the next row tests the other end of its sister
    // setting with 3.
    QTest::newRow("app mode: 0") << "splitAppsMode"
                                 << "0" << refused;
    QTest::newRow("site mode: 3") << "splitSitesMode"
                                  << "3" << refused;
    QTest::newRow("sites: names and nets")
        << "splitSitesVpn"
        << R"(["a.example","192.0.2.0/24"])" << QVariant(QStringList{"a.example", "192.0.2.0/24"});
    QTest::newRow("sites: not routable") << "splitSitesDirect"
                                         << R"(["a.example","not a site"])" << refused;
    QTest::newRow("sites: untrimmed") << "splitSites"
                                      << R"([" a.example"])" << refused;
    QTest::newRow("apps: absolute") << "splitApps"
                                    << R"(["/usr/bin/curl"])" << QVariant(QStringList{"/usr/bin/curl"});
    QTest::newRow("apps: relative") << "splitApps"
                                    << R"(["curl"])" << refused;
    // The path is absolute, but its ".." parts lead to a different file than it seems to name, so
    // it is refused and not cleaned up.
    QTest::newRow("apps: not clean") << "splitApps"
                                     << R"(["/usr/bin/../../etc/x"])" << refused;
    QTest::newRow("apps: newline") << "splitApps"
                                   << R"(["/usr/bin/a\nb"])" << refused;
}

// Each backed-up setting is stored only in a form its page would store; a
// refused one keeps the value the store had and is named.
void TestBackupRestore::restoredValuesFollowThePagesRules()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QVariant, stored);
    const QStringList old = oldServers();
    // A value that no row uses, so it shows whether the key was written or left alone.
    settings_->setValue(key, QStringLiteral("before"));
    // The value column is JSON text already, quotes included, so it is pasted in without escaping.
    const QByteArray member = "{\"" + key.toUtf8() + "\":" + value.toUtf8() + "}";
    // A mistyped row would parse to an empty object and restore no setting. Stopping here prints
    // the faulty text and avoids a confusing failure further down.
    QVERIFY2(!json(member.constData()).isEmpty(), member.constData());
    QString error;
    // Must return true for the refused rows as well: a bad setting does not fail the restore.
    QVERIFY(restore_->restoreBackup(backupOf(R"([{"config":{"serverName":"New"}}])", 0, member.constData()),
                                    &error));
    if (!stored.isValid()) {
        QCOMPARE(restore_->refusedSettings(), QStringList{key});
        QCOMPARE(settings_->value(key).toString(), QStringLiteral("before"));
        QCOMPARE(restore_->notices(),
                 QStringList{"These settings were not restored, their values are not valid: " + key});
    } else {
        QVERIFY(restore_->refusedSettings().isEmpty());
        // Lists need their own comparison: toString() on a list of several entries gives empty
        // text, so two different lists would look equal. Switches and numbers compare well as
        // text.
        if (stored.typeId() == QMetaType::QStringList)
            QCOMPARE(settings_->value(key).toStringList(), stored.toStringList());
        else
            QCOMPARE(settings_->value(key).toString(), stored.toString());
        QVERIFY(restore_->notices().isEmpty());
    }
    QCOMPARE(settings_->value("serverList").toStringList().size(), 1); // the servers restored either way
}

// The issue's hostile backup: four bad values, each named once in backup
// order, and every other key and the servers restored.
void TestBackupRestore::badValuesAreNamedAndTheRestRestores()
{
    oldServers();
    settings_->setValue("lang", "en");
    // Bad and good values are mixed on purpose, so that one refusal is seen not to stop the keys
    // that come after it.
    const QJsonObject backup = backupOf(R"([{"config":{"serverName":"New"}}])", 0,
                                        R"({"killSwitchDnsExceptions":["not-an-ip"],"geoCategories":["../x"],
                                            "lang":"../../x","dnsPrimary":"192.0.2.1\n","theme":"light",
                                            "dnsSecondary":"192.0.2.2","autoLaunch":"true"})");
    const QString file = root_.filePath("hostile.backup");
    writeBytes(file, QJsonDocument(backup).toJson());
    const BackupRestore::Result result = restore_->restoreFile(file, false);
    QCOMPARE(result.outcome, Outcome::Restored);
    // This order is neither that of the text above, where killSwitchDnsExceptions comes first, nor
    // the sorted order of a JSON object, where geoCategories would come second.
    QCOMPARE(restore_->refusedSettings(),
             QStringList({"dnsPrimary", "killSwitchDnsExceptions", "lang", "geoCategories"}));
    QCOMPARE(result.notices, QStringList{"These settings were not restored, their values are not valid: "
                                         "dnsPrimary, killSwitchDnsExceptions, lang, geoCategories"});
    QCOMPARE(settings_->value("theme").toString(), QStringLiteral("light"));
    QCOMPARE(settings_->value("dnsSecondary").toString(), QStringLiteral("192.0.2.2"));
    QCOMPARE(settings_->value("dnsPrimary").toString(), QStringLiteral("192.0.2.53")); // as before
    QCOMPARE(settings_->value("lang").toString(), QStringLiteral("en"));
    // These two had no value before, so keeping the old state means that the key stays absent, not
    // that an empty list is stored.
    QVERIFY(!settings_->contains("killSwitchDnsExceptions"));
    QVERIFY(!settings_->contains("geoCategories"));
    // The text "true" reaches the callback as a bool.
    QCOMPARE(autostart_, QList<bool>{true});
    QCOMPARE(serverName(settings_->value("serverList").toStringList().value(0)), QStringLiteral("New"));
    uiRussian = 1;
    // notices() builds its text when it is called, so the same restore is now described in the
    // other language; the copy in `result` was made in English.
    QCOMPARE(restore_->notices(), QStringList{"Эти настройки не восстановлены, их значения недопустимы: "
                                              "dnsPrimary, killSwitchDnsExceptions, lang, geoCategories"});
    uiRussian = 0;
}

void TestBackupRestore::withoutRulesNoSettingIsStored()
{
    oldServers();
    // An empty autostart callback and no rules. Without a rule to accept it a value is refused, so
    // forgetting the rules loses settings but cannot store unchecked ones.
    BackupRestore bare(store_, settings_, {});
    QString error;
    QVERIFY(bare.restoreBackup(
        backupOf(R"([{"config":{"serverName":"New"}}])", 0, R"({"theme":"dark","autoLaunch":true})"),
        &error));
    // autoLaunch is refused as well, so the empty callback has no reason to be called.
    QCOMPARE(bare.refusedSettings(), QStringList({"theme", "autoLaunch"}));
    QCOMPARE(settings_->value("theme").toString(), QStringLiteral("light"));
}

// 7000 servers: the first 5000 restored in order, the rest left out with a
// notice naming the limit, nothing left in staging.
void TestBackupRestore::serversBeyondTheLimitAreLeftOut()
{
    const QStringList old = oldServers();
    QJsonArray servers;
    for (int i = 0; i < 7000; ++i)
        servers.append(QJsonObject{{"config", QJsonObject{{"serverName", QStringLiteral("S%1").arg(i)}}}});
    // The active position 6500 lies past the limit of 5000, so that server is not restored and the
    // first one has to become current.
    QJsonObject backup = backupOf("[]", 6500, R"({"theme":"dark"})");
    backup.insert("servers", servers);
    const QString file = root_.filePath("many.backup");
    writeBytes(file, QJsonDocument(backup).toJson());
    QVERIFY(OrvoTest::resetPeakResident());
    // The large document built above is already in memory here, so it belongs to the baseline and
    // the growth measures the restore.
    const qint64 before = OrvoTest::residentKib();
    QElapsedTimer took;
    took.start();
    const BackupRestore::Result result = restore_->restoreFile(file, false);
    // Taken right after the restore, before the checks below allocate memory of their own.
    const qint64 grown = OrvoTest::peakResidentKib() - before;
    qInfo("restore of 5000 servers: %lld ms, peak growth %lld KiB", took.elapsed(), grown);
    QCOMPARE(result.outcome, Outcome::Restored);
    // 7000 entries less the 5000 that were restored.
    QCOMPARE(restore_->serversLeftOut(), 2000);
    QCOMPARE(result.notices, QStringList{"Only the first 5000 servers were added"});
    const QStringList list = settings_->value("serverList").toStringList();
    QCOMPARE(list.size(), ServerStaging::kMaxServers);
    QCOMPARE(serverName(list.first()), QStringLiteral("S0"));
    QCOMPARE(serverName(list.last()), QStringLiteral("S4999"));
    QCOMPARE(settings_->value("lastConfig").toString(), list.first()); // the active entry was left out
    for (const QString& path : old)
        QVERIFY(!QFile::exists(path));
    // Exactly the new files: the two old servers are deleted and the 2000 extra ones were not left
    // on disk.
    QCOMPARE(QDir(ServerStore::serversDir()).entryList(QDir::Files).size(), 5000);
    // The staging folder's name starts with a dot, so without QDir::Hidden this list would be
    // empty even if one were left.
    QVERIFY(QDir(ServerStore::serversDir())
                .entryList({".staging-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
    // 64 * 1024 KiB is 64 MiB, the bound for the whole restore of 5000 servers.
    QVERIFY2(grown < 64 * 1024, qPrintable(QString::number(grown)));
}

void TestBackupRestore::oversizedFilesAreNotRead_data()
{
    QTest::addColumn<qint64>("size");
    // One byte over, so it fails if the limit is moved up or its comparison is loosened.
    QTest::newRow("64 MiB and a byte") << BackupRestore::kMaxFileBytes + 1;
    // 2 to the power of 32 bytes: a size cut to 32 bits would become 0 and pass as a small file.
    QTest::newRow("4 GiB") << qint64(4) * 1024 * 1024 * 1024;
}

// A file over 64 MiB (sparse here) is refused by its size: not a byte of it
// is read, and nothing changes.
void TestBackupRestore::oversizedFilesAreNotRead()
{
    QFETCH(qint64, size);
    const QStringList old = oldServers();
    const QString file = root_.filePath("huge.backup");
    {
        QFile huge(file);
        QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file begins with a valid backup that would also set "lang", so a restorer that read
        // the start of it would leave traces for expectUnchanged() to find.
        const QByteArray start =
            QJsonDocument(backupOf(R"([{"config":{"serverName":"New"}}])", 0, R"({"lang":"ru"})")).toJson();
        QCOMPARE(huge.write(start), start.size());
        // Extends the file without writing data. The enclosing block then closes it, so the
        // restorer sees the full size.
        QVERIFY(huge.resize(size));
    }
    QVERIFY(OrvoTest::resetPeakResident());
    const qint64 before = OrvoTest::residentKib();
    const BackupRestore::Result result = restore_->restoreFile(file, false);
    const qint64 grown = OrvoTest::peakResidentKib() - before;
    QCOMPARE(result.outcome, Outcome::Refused);
    QCOMPARE(result.message,
             QStringLiteral("The file is larger than 64 MiB and was not read; nothing was changed"));
    // 64 * 1024 * 1024 = 67108864: the error gives the limit in bytes, the message gives it in
    // MiB.
    QVERIFY(result.error.contains("67108864"));
    // 8 MiB is far below the size of either file, so loading one whole would show up here.
    QVERIFY2(grown < 8 * 1024, qPrintable(QString::number(grown)));
    expectUnchanged(old);
    // Removed right away, since cleanup() leaves the temporary folder as it is.
    QFile::remove(file);
}

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "test-backup-restore.moc"
