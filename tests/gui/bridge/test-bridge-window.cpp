// The bridge in the real window, offscreen: invoked by name as a front end
// does, its views and commands read and write the same settings, server files
// and members as the pages, and each refused command leaves the disk and the
// settings store as they were.
#include "gui/app/mainwindow.h"
#include "gui/base/process-state.h"
#include "gui/bridge/mobile-bridge.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/connection-section.h"
#include "gui/profiles/profiles-section.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/server-seal.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/kill-switch-page.h"
#include "gui/settings/settings-section.h"
#include "gui/shell/interface-logs.h"
#include "gui/widgets/toggle.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/support/test-data.h"
#include "tests/gui/support/window-probes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using TestData::json;
using TestData::readBytes;
using TestData::readProfile;
using WindowProbes::clearToasts;
using WindowProbes::toastTexts;

namespace {

// What a refused command must leave alone: every setting and every file of
// the user's folders.
struct Snapshot
{
    // The map sorts its keys, so two snapshots compare equal whatever order allKeys() returns them
    // in.
    QVariantMap settings;
    // Maps the full path to the whole content, not to a size or a time, so a file rewritten with
    // the same bytes counts as unchanged.
    QMap<QString, QByteArray> files;

    // Copies the settings first, then walks root recursively with hidden files included. The
    // result is a detached copy, so it must be taken after the test's own set-up and before the
    // command under test.
    static Snapshot take(const QString& root)
    {
        Snapshot shot;
        // A default-constructed QSettings opens the store named by the application's identity,
        // which is the same one the other QSettings() objects in these tests use.
        QSettings store;
        for (const QString& key : store.allKeys())
            shot.settings.insert(key, store.value(key));
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The store's own file is compared by its values: it is written lazily.
            const QString suffix = QFileInfo(path).suffix();
            // Logs and lock files may change while a command is being refused, so they are left
            // out. With these suffixes notes.txt is recorded, while a file ending in .log, .conf
            // or .lock is not.
            if (suffix != QLatin1String("log") && suffix != QLatin1String("conf") &&
                suffix != QLatin1String("lock"))
                shot.files.insert(path, readBytes(path));
        }
        return shot;
    }
};

} // namespace

// Qt Test runs initTestCase() once, then init() and cleanup() around each test and each of its
// data rows. A slot ending in _data supplies the rows for the slot it is named after. The window
// is new for each run, but the temporary folder is shared, so init() has to clear what an earlier
// test left there.
class TestBridgeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stateFollowsTheWindow();
    void insetsOnTheirTimer();
    void preferenceCommands();
    void killSwitchExceptions();
    void splitCommands();
    void serverViews();
    void renameTakesListedServersOnly();
    void deleteTakesListedServersOnly_data();
    void deleteTakesListedServersOnly();
    void deleteKeepsTheCurrentServer();
    void clientSettings();
    void clientSettingsRefusals_data();
    void clientSettingsRefusals();
    void hysteriaServer();
    void protocolCommands();
    void ovpnInstallRefusesBadOptions_data();
    void ovpnInstallRefusesBadOptions();
    void ovpnInstallStartsTheRun();
    void backupRestoreRefusals_data();
    void backupRestoreRefusals();
    void backupRestoreTakesTheListedKeys();
    void newsAndLogs();
    void smallBodies();

private:
    // Returned as a plain QObject, so calls go through method, property and signal names that the
    // compiler does not check. A wrong name or argument type makes invokeMethod() return false,
    // which is why the calls sit inside QVERIFY.
    QObject* bridge() const { return window->mobileBridge(); }
    QString addServer(const char* profile, bool current = false);
    // Reads the property afresh and returns a copy. A map kept in a local variable does not follow
    // later changes, so tests call this again after each step.
    QVariantMap state() const { return bridge()->property("mobileState").toMap(); }
    Snapshot snapshot() const { return Snapshot::take(root.path()); }
    void verifyUnchanged(const Snapshot& before) const;

    // Declared before the window because members are destroyed in reverse order: the folder
    // outlives a window that may still hold files in it.
    QTemporaryDir root;
    std::unique_ptr<MainWindow> window;
};

void TestBridgeWindow::initTestCase()
{
    // A failure here stops the whole run, since no test can work without a folder to write to.
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
}

// Stored settings and files are cleared before the window is constructed, so whatever it loads at
// start is the clean state and not the previous test's.
void TestBridgeWindow::init()
{
    WindowFixture::reset();
    // The result is ignored on purpose of order alone: on the first test the folder may not exist
    // yet, and the same holds for the two files removed next.
    QDir(ServerStore::serversDir()).removeRecursively();
    QFile::remove(NewsFeed::defaultFilePath());
    QFile::remove(appLogPath());
    window = std::make_unique<MainWindow>();
    WindowFixture::buildPages(window.get());
    window->show();
    // Waits up to the Qt Test default of five seconds for the window to be exposed. A failure here
    // skips the test body.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Navigation is settled before the toasts are cleared, so a test that compares the whole toast
    // list starts from an empty one.
    window->settleNavigation();
    clearToasts(window.get());
}

void TestBridgeWindow::cleanup()
{
    // Runs after failed tests as well, so a half-changed window is not carried into the next one.
    window.reset();
}

// Goes through the real store in two steps, the file and then the list. Tests that need a server
// file outside the list call writeServerFile() alone.
QString TestBridgeWindow::addServer(const char* profile, bool current)
{
    ServerStore& store = window->profilesSection->serverStore();
    const QString path = store.writeServerFile(json(profile));
    store.addToServerList(path);
    // Without the flag this helper makes no request to change the active server. It does so last,
    // when the file is already written and listed.
    if (current) window->profilesSection->setActiveServer(path);
    return path;
}

// A failed QCOMPARE returns from this helper and not from the test that called it. The failure is
// recorded, but the caller's next lines still run, so this is mostly the last check of a step.
void TestBridgeWindow::verifyUnchanged(const Snapshot& before) const
{
    const Snapshot after = snapshot();
    QCOMPARE(after.settings, before.settings);
    // The paths are compared before the contents, so an added or removed file is reported as such
    // and not merely as a difference between two maps.
    QCOMPARE(after.files.keys(), before.files.keys());
    QVERIFY(after.files == before.files);
}

void TestBridgeWindow::stateFollowsTheWindow()
{
    // The spy exists before the server is added, so it also catches the signals that adding and
    // activating the server cause.
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    const QString path =
        addServer(R"({"serverName":"Office","serverIpv4AddrIn":"198.51.100.7","protocol":"xray",
                                      "xrayProtocol":"vless","xrayUuid":"u"})",
                  true);
    QVERIFY(changed.count() >= 1); // the current-server display announces it
    QVariantMap map = state();
    // Pins the number of keys in the map. Adding or dropping a key has to be matched here, even if
    // no other check reads it.
    QCOMPARE(map.size(), 37);
    QCOMPARE(map.value("serverPath").toString(), path);
    QCOMPARE(map.value("serverName").toString(), QStringLiteral("Office"));
    QCOMPARE(map.value("serverHost").toString(), QStringLiteral("198.51.100.7"));
    QCOMPARE(map.value("protoId").toString(), QStringLiteral("xray"));
    // Compared with the section's own answer and not with a fixed text, so the bridge and the page
    // have to use the same label.
    QCOMPARE(map.value("protoLabel").toString(), window->profilesSection->activeProtocolLabel());
    QCOMPARE(map.value("lang").toString(), QStringLiteral("en"));
    // A current server alone does not make a connection, so the orb stays idle until a status
    // arrives.
    QCOMPARE(map.value("orbState").toString(), QStringLiteral("idle"));
    // A status answer from the service: applied, then announced.
    changed.clear();
    // Hands the controller a status object directly, so the test needs no running service and no
    // tunnel.
    window->connectionSection->connection->applyStatus(QJsonObject{{"connected", true},
                                                                   {"state", "connected"},
                                                                   {"server", "198.51.100.7"},
                                                                   {"backend", "xray"},
                                                                   {"rxBytes", 2048.0},
                                                                   {"txBytes", 512.0}});
    // One status gives exactly one signal, although it changes several values of the map at once.
    QCOMPARE(changed.count(), 1);
    map = state();
    QCOMPARE(map.value("connected").toBool(), true);
    QCOMPARE(map.value("orbState").toString(), QStringLiteral("connected"));
    QCOMPARE(map.value("backend").toString(), QStringLiteral("xray"));
    // The time itself cannot be predicted, so the check asks only that one was set. It is read as
    // a 64-bit number because milliseconds since the epoch do not fit in an int.
    QVERIFY(map.value("connectedAtMs").toLongLong() > 0);
    QCOMPARE(map.value("latency").toString(), window->connectionSection->latencySuffix());
}

void TestBridgeWindow::insetsOnTheirTimer()
{
    auto* bridgeObject = window->mobileBridge();
    QCOMPARE(bridgeObject->insetsTimer()->interval(), 300);
    // Active straight after start-up: the test has not asked for the insets before this point.
    QVERIFY(bridgeObject->insetsTimer()->isActive());
    QSignalSpy insets(bridgeObject, SIGNAL(mobileInsetsChanged()));
    // wait() returns at the first signal, normally after about 300 ms. The five seconds are only a
    // limit for a slow machine.
    QVERIFY(insets.wait(5000));
    QVERIFY(insets.wait(5000)); // repeating
    // Offscreen the available area starts at the screen's top: no band.
    QCOMPARE(bridge()->property("mobileTopInset").toInt(), 0);
    QCOMPARE(bridge()->property("mobileBottomInset").toInt(), 0);
    QCOMPARE(bridge()->property("mobileQmlUi").toBool(), false);
    // setProperty() returns false because the property has no write access: a front end can read
    // the inset but not set it.
    QVERIFY(!bridge()->setProperty("mobileTopInset", 5));
}

void TestBridgeWindow::preferenceCommands()
{
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    // DNS: stored trimmed, empty texts too, and reported as stored.
    QVERIFY(
        QMetaObject::invokeMethod(bridge(), "mobileSetDns", Q_ARG(QString, " 9.9.9.9 "), Q_ARG(QString, "")));
    QVariantMap dns;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileDns", Q_RETURN_ARG(QVariantMap, dns)));
    // The blanks around the address are gone and the second address is present as an empty text,
    // so clearing a DNS field is a stored choice and not a missing key.
    QCOMPARE(dns, (QVariantMap{{"primary", "9.9.9.9"}, {"secondary", ""}}));
    QCOMPARE(toastTexts(window.get()), QStringList{"Settings saved"});
    // A DNS change does not announce a new state. The counts below build on this zero: 2 after the
    // two geo commands, 3 after logging, 6 after three accepted settings.
    QCOMPARE(changed.count(), 0);
    // Geo: a first category replaces the implied Russia.
    QVERIFY(
        QMetaObject::invokeMethod(bridge(), "mobileSetGeoCategory", Q_ARG(QString, "cn"), Q_ARG(bool, true)));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSetGeoEnabled", Q_ARG(bool, true)));
    QVariantMap geo;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileGeo", Q_RETURN_ARG(QVariantMap, geo)));
    // Exactly one category remains. Had the new one been added to the implied list, there would be
    // two.
    QCOMPARE(geo, (QVariantMap{{"enabled", true}, {"cats", QStringList{"cn"}}}));
    QCOMPARE(changed.count(), 2);
    // The geo switch is enough to turn splitOn on; this test sets no site or application rules.
    QCOMPARE(state().value("splitOn").toBool(), true);
    // Logging: the key, its date and the log line.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSetLoggingEnabled", Q_ARG(bool, true)));
    // An absent key or a text that is not a date would give an invalid QDateTime, so this checks
    // both presence and form.
    QVERIFY(QSettings().value("logEnableDate").toDateTime().isValid());
    QVERIFY(readFile(appLogPath()).contains(QStringLiteral("log recording enabled")));
    bool logging = false;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLoggingEnabled", Q_RETURN_ARG(bool, logging)));
    QVERIFY(logging);
    QCOMPARE(changed.count(), 3);
    // Simple mode at once, without a restart.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSetSetting", Q_ARG(QString, "simpleMode"),
                                      Q_ARG(bool, true)));
    // Checked through the interface's own query first and then through the bridge's map, so both
    // have to see the new mode in the same run.
    QVERIFY(OrvoUi::simpleModeOn());
    QCOMPARE(state().value("simpleMode").toBool(), true);
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSetSetting", Q_ARG(QString, "proxyOnly"),
                                      Q_ARG(bool, true)));
    // Checks the stored type and not the value, because a text such as "true" would also pass
    // toBool().
    QCOMPARE(QSettings().value("proxyOnly").typeId(), QMetaType::Bool);
    // A key no page reads is stored as a bool too.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSetSetting", Q_ARG(QString, "noSuchKey"),
                                      Q_ARG(bool, true)));
    QCOMPARE(QSettings().value("noSuchKey").typeId(), QMetaType::Bool);
    QCOMPARE(changed.count(), 6);
    // A known key of another type is refused: a bool would break its readers.
    QSettings().setValue("lastConfig", "/somewhere/server.json");
    // Taken after lastConfig has been set by hand, so that the test's own write is part of the
    // expected state.
    const Snapshot before = snapshot();
    // A text key and a list key. Storing true in either would destroy the path or the list it
    // holds.
    for (const char* key : {"lastConfig", "serverList"}) {
        clearToasts(window.get());
        QVERIFY(
            QMetaObject::invokeMethod(bridge(), "mobileSetSetting", Q_ARG(QString, key), Q_ARG(bool, true)));
        QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("Not an on/off setting: ") + key});
    }
    // Still 6 after two refusals: a refused setting sends no signal.
    QCOMPARE(changed.count(), 6);
    verifyUnchanged(before);
}

void TestBridgeWindow::killSwitchExceptions()
{
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    bool ok = false;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsAdd", Q_RETURN_ARG(bool, ok),
                                      Q_ARG(QString, " 10.0.0.1 ")));
    QVERIFY(ok);
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsAdd", Q_RETURN_ARG(bool, ok),
                                      Q_ARG(QString, "10.0.0.1")));
    QVERIFY(ok);
    // Both adds returned true, yet one entry is stored: the blanks are trimmed first, and the
    // second address is then found to be a duplicate.
    QCOMPARE(QSettings().value("killSwitchDnsExceptions").toStringList(), QStringList{"10.0.0.1"});
    // The duplicate counts as a success and signals like the first add, hence 2 and not 1.
    QCOMPARE(changed.count(), 2);
    // Not IPv4: refused, nothing stored, no signal.
    const Snapshot before = snapshot();
    // An IPv6 address, a host name and an empty text. None is looked up or converted; the list
    // takes IPv4 addresses written as numbers.
    for (const char* ip : {"2001:db8::1", "dns.example.com", ""}) {
        clearToasts(window.get());
        QVERIFY(
            QMetaObject::invokeMethod(bridge(), "mobileKsAdd", Q_RETURN_ARG(bool, ok), Q_ARG(QString, ip)));
        QVERIFY(!ok);
        QCOMPARE(toastTexts(window.get()), QStringList{"Enter a valid IPv4 address"});
    }
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsSet",
                                      Q_ARG(QStringList, (QStringList{"1.1.1.1", "bad"}))));
    // Asks for replacement with a text that does not parse. The old list must survive, so the text
    // has to be judged before the stored list is touched.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsImportText", Q_ARG(QString, "not json"),
                                      Q_ARG(bool, true)));
    // Uses contains() because the toasts of the last loop pass and of the refused list have not
    // been cleared.
    QVERIFY(toastTexts(window.get()).contains("No valid IPv4 addresses in the file"));
    QCOMPARE(changed.count(), 2);
    verifyUnchanged(before);
    // An import keeps each valid address once; replace drops the rest.
    clearToasts(window.get());
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsImportText",
                                      Q_ARG(QString, R"(["1.1.1.1", "1.1.1.1", "nope", 5])"),
                                      Q_ARG(bool, true)));
    QCOMPARE(QSettings().value("killSwitchDnsExceptions").toStringList(), QStringList{"1.1.1.1"});
    QCOMPARE(toastTexts(window.get()), QStringList{"Addresses imported"});
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsImportText", Q_ARG(QString, R"(["8.8.8.8"])"),
                                      Q_ARG(bool, false)));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsRemove", Q_ARG(QString, "203.0.113.9")));
    // Two from the adds, two from the imports and one from this removal make 5.
    QCOMPARE(changed.count(), 5); // a removal of an absent address still signals
    QString text;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsJson", Q_RETURN_ARG(QString, text)));
    // Compared as text, so the indented layout that toJson() gives by default is part of what the
    // command promises.
    QCOMPARE(text, QString::fromUtf8(QJsonDocument(QJsonArray{"1.1.1.1", "8.8.8.8"}).toJson()));
    QStringList listed;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileKsExceptions", Q_RETURN_ARG(QStringList, listed)));
    QCOMPARE(listed, (QStringList{"1.1.1.1", "8.8.8.8"}));
}

void TestBridgeWindow::splitCommands()
{
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    // Written straight to the store as a marker: it shows below that setting the list of one mode
    // leaves the list of the other alone.
    QSettings().setValue("splitSitesVpn", QStringList{"vpn.example.com"});
    bool ok = false;
    // The mode argument decides which key receives the list. Mode 1 writes splitSitesDirect.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitSetSites", Q_RETURN_ARG(bool, ok),
                                      Q_ARG(bool, true), Q_ARG(int, 1),
                                      Q_ARG(QStringList, QStringList{"direct.example.com"})));
    QVERIFY(ok);
    QCOMPARE(QSettings().value("splitSitesDirect").toStringList(), QStringList{"direct.example.com"});
    QCOMPARE(QSettings().value("splitSitesVpn").toStringList(), QStringList{"vpn.example.com"});
    QVariantMap sites;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitSites", Q_RETURN_ARG(QVariantMap, sites)));
    // The view returns the list of the current mode only, so vpn.example.com does not appear
    // although it is still stored.
    QCOMPARE(sites,
             (QVariantMap{{"enabled", true}, {"mode", 1}, {"sites", QStringList{"direct.example.com"}}}));
    // The import replaces the current mode's list by the sites file's rules.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitImportSitesText",
                                      Q_ARG(QString, R"([" one.example.com ", "", 7, "one.example.com"])")));
    // The first entry is trimmed to one.example.com, the empty text and the 7 are skipped, and the
    // last entry repeats the first. The previous direct.example.com is replaced.
    QCOMPARE(QSettings().value("splitSitesDirect").toStringList(), QStringList{"one.example.com"});
    QString text;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitSitesJson", Q_RETURN_ARG(QString, text)));
    // Parsed before comparing, so the layout of the text does not matter here.
    QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).array(), QJsonArray{"one.example.com"});
    // Said with what the rules skipped (the empty text and the number).
    QCOMPARE(toastTexts(window.get()).size(), 1);
    // Only the start is pinned; the details that follow the heading for skipped entries are left
    // open.
    QVERIFY(toastTexts(window.get()).first().startsWith(QStringLiteral("Sites imported\nEntries skipped")));
    // Applications: mode 0 is stored as 1, members and keys alike.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitSetApps", Q_RETURN_ARG(bool, ok),
                                      Q_ARG(bool, true), Q_ARG(int, 0),
                                      Q_ARG(QStringList, QStringList{"/usr/bin/curl"})));
    QVERIFY(ok);
    // The controller keeps its own copy of the application rules next to the settings. Both have
    // to hold the corrected mode, or the running window and the next start would disagree.
    QCOMPARE(window->connectionSection->connection->appSplit.mode, 1);
    QCOMPARE(QSettings().value("splitAppsMode").toInt(), 1);
    QCOMPARE(QSettings().value("splitApps").toStringList(), QStringList{"/usr/bin/curl"});
    QVariantMap apps;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitApps", Q_RETURN_ARG(QVariantMap, apps)));
    QCOMPARE(apps, (QVariantMap{{"enabled", true}, {"mode", 1}, {"paths", QStringList{"/usr/bin/curl"}}}));
    // One each for setting the sites, importing them and setting the applications.
    QCOMPARE(changed.count(), 3);
    // Refused: not a JSON array; any change while a tunnel is up.
    clearToasts(window.get());
    const Snapshot before = snapshot();
    // An empty object is valid JSON, so the refusal comes from its kind and not from a parse
    // error.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitImportSitesText", Q_ARG(QString, "{}")));
    QCOMPARE(toastTexts(window.get()), QStringList{"Sites file is not a JSON array"});
    // Sets the window's flag alone. No tunnel is started, because the refusals depend on this
    // state and not on a live connection.
    window->state->setTunnelConnected(true);
    // The switch, the mode and the list all differ from what is stored, so even a partial write
    // would show in the snapshot.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitSetSites", Q_RETURN_ARG(bool, ok),
                                      Q_ARG(bool, false), Q_ARG(int, 2),
                                      Q_ARG(QStringList, QStringList{"x.example.com"})));
    QVERIFY(!ok);
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSplitSetApps", Q_RETURN_ARG(bool, ok),
                                      Q_ARG(bool, false), Q_ARG(int, 2), Q_ARG(QStringList, QStringList())));
    QVERIFY(!ok);
    // The controller's copy lies in memory, where the snapshot cannot see it, so it is checked on
    // its own.
    QCOMPARE(window->connectionSection->connection->appSplit.apps, QStringList{"/usr/bin/curl"});
    // Two equal toasts, one from each refused command. The toast about the JSON array is still in
    // the list, hence a count and not a comparison.
    QCOMPARE(
        toastTexts(window.get()).count("Cannot change split tunneling settings during active connection"), 2);
    QCOMPARE(changed.count(), 3);
    verifyUnchanged(before);
}

void TestBridgeWindow::serverViews()
{
    // Added first although it has the higher address and is not the current server. Sorting by
    // address or putting the current one in front would swap the two and fail the test.
    const QString b = addServer(R"({"serverName":"Zeta","serverIpv4AddrIn":"203.0.113.2","sshUser":"root"})");
    const QString a = addServer(R"({"serverIpv4AddrIn":"203.0.113.1","protocol":"wireguard"})", true);
    QVariantList servers;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileServers", Q_RETURN_ARG(QVariantList, servers)));
    QCOMPARE(servers.size(), 2);
    // Stored order, no sorting; names by the servers page's rule.
    QCOMPARE(servers.at(0).toMap(),
             (QVariantMap{{"path", b}, {"name", "Zeta"}, {"ip", "203.0.113.2"}, {"active", false}}));
    // This file has no serverName, so the name has to be derived. Asking the page for the expected
    // text ties the bridge to the same rule.
    QCOMPARE(servers.at(1).toMap().value("name").toString(),
             window->profilesSection->nameForServer(a, readProfile(a)));
    QCOMPARE(servers.at(1).toMap().value("active").toBool(), true);
    QVariantMap card;
    // The card is asked for by path and here describes the server that is not current. The exact
    // map also shows that no further fields are handed out.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileServerCard", Q_RETURN_ARG(QVariantMap, card),
                                      Q_ARG(QString, b)));
    QCOMPARE(card, (QVariantMap{{"name", "Zeta"}, {"ip", "203.0.113.2"}, {"user", "root"}}));
    // Protocols of the current file, its own marked active while idle.
    QVariantList protocols;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileProtocols", Q_RETURN_ARG(QVariantList, protocols)));
    // One entry for each protocol in the catalogue, in catalogue order, whether or not the server
    // file mentions it.
    QCOMPARE(protocols.size(), protoCatalogue().size());
    for (int i = 0; i < protocols.size(); ++i) {
        const QVariantMap entry = protocols.at(i).toMap();
        QCOMPARE(entry.value("id").toString(), protoCatalogue().at(i).id);
        // Checks both directions: wireguard must be active and the others must not be.
        QCOMPARE(entry.value("active").toBool(), entry.value("id") == QStringLiteral("wireguard"));
    }
    QVariantList subscriptions;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSubscriptions",
                                      Q_RETURN_ARG(QVariantList, subscriptions)));
    QVERIFY(subscriptions.isEmpty());
}

void TestBridgeWindow::renameTakesListedServersOnly()
{
    const QString a = addServer(R"({"serverName":"Home","serverIpv4AddrIn":"203.0.113.1"})", true);
    // Created after the server was added, so the signals of the set-up are not counted as the
    // command's.
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileRenameServer", Q_ARG(QString, a),
                                      Q_ARG(QString, "  Office ")));
    QCOMPARE(readProfile(a).value("serverName").toString(), QStringLiteral("Office"));
    QCOMPARE(toastTexts(window.get()), QStringList{"The server has been renamed."});
    QVERIFY(changed.count() >= 1);
    // The same name with blanks around it: nothing written, nothing said.
    clearToasts(window.get());
    // Not const, because the same variable takes a second snapshot for the stray file further
    // down.
    Snapshot before = snapshot();
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileRenameServer", Q_ARG(QString, a),
                                      Q_ARG(QString, " Office")));
    QVERIFY(toastTexts(window.get()).isEmpty());
    verifyUnchanged(before);
    // A sealed server file that is not in the list is not the interface's to rename.
    ServerStore& store = window->profilesSection->serverStore();
    // Written by the store and therefore a proper server file; what it lacks is the entry in the
    // list. Being readable is not enough for a rename.
    const QString stray =
        store.writeServerFile(json(R"({"serverName":"Stray","serverIpv4AddrIn":"203.0.113.9"})"));
    // Taken again because the stray file is new. Against the earlier snapshot it would count as a
    // change.
    before = snapshot();
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileRenameServer", Q_ARG(QString, stray),
                                      Q_ARG(QString, "Mine")));
    QCOMPARE(toastTexts(window.get()), QStringList{"This server is not in the list"});
    verifyUnchanged(before);
}

void TestBridgeWindow::deleteTakesListedServersOnly_data()
{
    // Rows carry a kind and not a path: Qt Test collects them before init() builds the window, so
    // the files they stand for do not exist yet.
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty path") << "empty";
    QTest::newRow("a server file not in the list") << "stray";
    QTest::newRow("any other file") << "other";
    QTest::newRow("a listed server while up") << "up";
}

void TestBridgeWindow::deleteTakesListedServersOnly()
{
    QFETCH(QString, kind);
    const QString current = addServer(R"({"serverIpv4AddrIn":"203.0.113.1"})", true);
    QString path;
    // The row "empty path" matches none of these branches and leaves path empty.
    if (kind == "stray")
        path = window->profilesSection->serverStore().writeServerFile(
            json(R"({"serverIpv4AddrIn":"203.0.113.9"})"));
    if (kind == "other") {
        // Placed under root and with a suffix the snapshot does not skip, so the final comparison
        // would notice its loss or a changed byte.
        path = root.filePath("notes.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile leaves scope at the end of this block, which flushes and closes it before the
        // snapshot reads the content.
        file.write("keep me");
    }
    if (kind == "up") {
        // This path is listed and would otherwise be deletable, so the tunnel flag is the only
        // reason left for the refusal.
        path = current;
        window->state->setTunnelConnected(true);
    }
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    const Snapshot before = snapshot();
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileDeleteServer", Q_ARG(QString, path)));
    verifyUnchanged(before);
    QCOMPARE(window->catalog->currentPath(), current);
    QCOMPARE(changed.count(), 0);
    const QStringList toasts = toastTexts(window.get());
    QVERIFY(!toasts.contains("Server deleted"));
    // Exactly one toast is expected, and its text tells which of the two rules stopped the
    // command.
    QCOMPARE(toasts, QStringList{kind == "up" ? "Cannot remove server during active connection"
                                              : "This server is not in the list"});
}

void TestBridgeWindow::deleteKeepsTheCurrentServer()
{
    const QString a = addServer(R"({"serverIpv4AddrIn":"203.0.113.1"})");
    // The current server stands in the middle of the list, so the first deletion removes an entry
    // in front of it. A current server tracked by position would then move to c.
    const QString b = addServer(R"({"serverIpv4AddrIn":"203.0.113.2"})", true);
    const QString c = addServer(R"({"serverIpv4AddrIn":"203.0.113.3"})");
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    const int page = window->pages->currentIndex();
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileDeleteServer", Q_ARG(QString, a)));
    QVERIFY(!QFile::exists(a));
    // The remaining entries keep their order.
    QCOMPARE(QSettings().value("serverList").toStringList(), (QStringList{b, c}));
    QCOMPARE(window->catalog->currentPath(), b);
    // The stored path is checked as well as the catalogue, because it is the copy that outlasts
    // this window.
    QCOMPARE(QSettings().value("lastConfig").toString(), b);
    QCOMPARE(toastTexts(window.get()), QStringList{"Server deleted"});
    QVERIFY(changed.count() >= 1);
    QCOMPARE(window->pages->currentIndex(), page); // no page change
    // The current one: the first remaining becomes current.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileDeleteServer", Q_ARG(QString, b)));
    // With a and b gone the list holds c alone, so c is the first remaining entry.
    QCOMPARE(window->catalog->currentPath(), c);
    QCOMPARE(state().value("serverPath").toString(), c);
}

void TestBridgeWindow::clientSettings()
{
    const QString path = addServer(R"({"serverIpv4AddrIn":"203.0.113.1","protocol":"awg","Jc":4})", true);
    QVariantMap values;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileProtoClient", Q_RETURN_ARG(QVariantMap, values)));
    // The keys come out sorted by character code, capitals first, which is why deviceMTU and
    // persistentKeepalive end the list.
    QCOMPARE(values.keys(), (QStringList{"H1", "H2", "H3", "H4", "Jc", "Jmax", "Jmin", "S1", "S2",
                                         "deviceMTU", "persistentKeepalive"}));
    // The 4 in the file is a JSON number and reaches the front end as a double, not as text.
    QCOMPARE(values.value("Jc").typeId(), QMetaType::Double);
    // A setting the file lacks still has its key in the map, with an invalid value. A front end
    // can therefore tell "not set" from zero.
    QVERIFY(!values.value("deviceMTU").isValid());
    bool ok = false;
    QVERIFY(QMetaObject::invokeMethod(
        bridge(), "mobileSetProtoClient", Q_RETURN_ARG(bool, ok),
        Q_ARG(QVariantMap,
              (QVariantMap{{"deviceMTU", "1500"}, {"persistentKeepalive", " 25 "}, {"Jc", 7}}))));
    QVERIFY(ok);
    const QJsonObject profile = readProfile(path);
    // The text "1500" is stored as a number, while the keepalive next to it stays a text and is
    // only trimmed, from " 25 " to "25". Whoever reads the profile has to expect these two types.
    QCOMPARE(profile.value("deviceMTU"), QJsonValue(1500));
    QCOMPARE(profile.value("persistentKeepalive"), QJsonValue("25"));
    QCOMPARE(profile.value("Jc"), QJsonValue(7));
    // The command merges its values into the profile; keys it was not given stay as they were.
    QCOMPARE(profile.value("serverIpv4AddrIn").toString(), QStringLiteral("203.0.113.1"));
    QCOMPARE(toastTexts(window.get()), QStringList{"Saved. Applies on next connect"});
}

void TestBridgeWindow::clientSettingsRefusals_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("toast");
    // One below the lower limit of 576, so a comparison that is off by one would be caught.
    QTest::newRow("MTU below range") << QVariantMap{{"deviceMTU", "575"}} << "MTU must be 576-1500";
    QTest::newRow("keepalive negative")
        << QVariantMap{{"persistentKeepalive", "-1"}} << "Keepalive must be 0-180";
    // Jc alone would be accepted. Together with a key that is not a client setting the whole map
    // is refused, so the keys must be checked before the first write.
    QTest::newRow("a profile key") << QVariantMap{{"Jc", "3"}, {"serverIpv4AddrIn", "192.0.2.66"}}
                                   << "Not a client setting: serverIpv4AddrIn";
    // A real setting of the application, but not one of the protocol client. The command must not
    // become a second way to change it.
    QTest::newRow("a key no page edits")
        << QVariantMap{{"killSwitchEnabled", "0"}} << "Not a client setting: killSwitchEnabled";
}

void TestBridgeWindow::clientSettingsRefusals()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, toast);
    addServer(R"({"serverIpv4AddrIn":"203.0.113.1","protocol":"awg"})", true);
    const Snapshot before = snapshot();
    // Starts as true so that a false afterwards can only be the command's own answer.
    bool ok = true;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSetProtoClient", Q_RETURN_ARG(bool, ok),
                                      Q_ARG(QVariantMap, values)));
    QVERIFY(!ok);
    QCOMPARE(toastTexts(window.get()), QStringList{toast});
    verifyUnchanged(before);
}

void TestBridgeWindow::hysteriaServer()
{
    QString path;
    QVERIFY(QMetaObject::invokeMethod(
        bridge(), "mobileAddHysteria", Q_RETURN_ARG(QString, path),
        Q_ARG(QVariantMap, (QVariantMap{{"server", " hy.example.org "}, {"auth", "secret"}, {"port", ""}}))));
    QVERIFY(!path.isEmpty());
    const QJsonObject profile = readProfile(path);
    QCOMPARE(profile.value("xrayProtocol").toString(), QStringLiteral("hysteria"));
    // The port was passed as an empty text, which gives the default of 443.
    QCOMPARE(profile.value("xrayServerPort").toInt(), 443);
    // No name was passed, so the trimmed server address serves as the name.
    QCOMPARE(profile.value("serverName").toString(), QStringLiteral("hy.example.org"));
    // Adding a server this way also makes it the current one.
    QCOMPARE(window->catalog->currentPath(), path);
    QVERIFY(toastTexts(window.get()).contains("Hysteria2 server added"));
    // Without the password: nothing written.
    clearToasts(window.get());
    const Snapshot before = snapshot();
    // The variable still holds the first server's path, so an empty result must have been returned
    // by this call.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileAddHysteria", Q_RETURN_ARG(QString, path),
                                      Q_ARG(QVariantMap, (QVariantMap{{"server", "hy.example.org"}}))));
    QVERIFY(path.isEmpty());
    QCOMPARE(toastTexts(window.get()), QStringList{"Server address and auth password are required"});
    verifyUnchanged(before);
}

void TestBridgeWindow::protocolCommands()
{
    const QString path =
        addServer(R"({"serverIpv4AddrIn":"203.0.113.1","protocol":"awg","sshUser":"root"})", true);
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    // The tunnel's own protocol is neither cleared nor removed while it runs.
    window->state->setTunnelConnected(true);
    // Taken after the flag is set and before the two commands, so it covers both refusals at once.
    const Snapshot before = snapshot();
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileClearProtoProfile", Q_ARG(QString, "awg")));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileRemoveProto", Q_ARG(QString, "awg")));
    // The toasts are in call order, the clear before the removal, and each command words its
    // refusal in its own way.
    QCOMPARE(toastTexts(window.get()),
             (QStringList{"Unable to clear the profile while there is an active connection",
                          "Cannot remove the active protocol"}));
    QCOMPARE(changed.count(), 0);
    // A refused removal must leave nothing pending, or a later visit to the set-up page could pick
    // it up.
    QVERIFY(window->provisioningSection->pending.role.isEmpty());
    verifyUnchanged(before);
    // Idle: the clear is announced; a removal goes to the set-up page, which
    // waits for the password the file does not hold.
    window->state->setTunnelConnected(false);
    // Drops the two refusals, so the exact comparison that follows sees the message of the clear
    // alone.
    clearToasts(window.get());
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileClearProtoProfile", Q_ARG(QString, "wireguard")));
    QCOMPARE(toastTexts(window.get()), QStringList{"WireGuard cached profile cleared"});
    QCOMPARE(changed.count(), 1);
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileRemoveProto", Q_ARG(QString, "xray")));
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::ServerSetup));
    // The request is kept in pending, role and target apart, until the user completes the page.
    QCOMPARE(window->provisioningSection->pending.role, QStringLiteral("remove"));
    QCOMPARE(window->provisioningSection->pending.removalTarget, QStringLiteral("xray"));
    QCOMPARE(window->provisioningSection->setupUserEdit->text(), QStringLiteral("root"));
    // No runner exists yet: the removal has been prepared but not started.
    QVERIFY(!window->provisioningSection->setupRunner);
    // Removing another protocol does not touch the one the server file names as its own.
    QCOMPARE(readProfile(path).value("protocol").toString(), QStringLiteral("awg"));
}

void TestBridgeWindow::ovpnInstallRefusesBadOptions_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("port");
    // 0 and 65536 are the values just outside the range of 1 to 65535.
    QTest::newRow("port 0") << "udp" << 0;
    QTest::newRow("port 65536") << "tcp" << 65536;
    QTest::newRow("negative port") << "udp" << -5;
    // The transport is compared as written and not folded to lower case, so TCP is refused while
    // tcp is accepted in the install test below.
    QTest::newRow("upper-case transport") << "TCP" << 1194;
    // The options are passed on as lines of the form KEY=value. A line break inside the transport
    // would therefore add a second setting, here one that names a role to remove.
    QTest::newRow("a header line in the transport") << "udp\nORVO_REMOVE_ROLE=awg" << 1194;
    QTest::newRow("empty transport") << "" << 1194;
}

void TestBridgeWindow::ovpnInstallRefusesBadOptions()
{
    QFETCH(QString, transport);
    QFETCH(int, port);
    // The file holds a password, so a missing one cannot be what keeps the run from starting.
    addServer(R"({"serverIpv4AddrIn":"203.0.113.1","sshUser":"root","sshPassword":"pw"})", true);
    const int page = window->pages->currentIndex();
    const Snapshot before = snapshot();
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileOvpnInstall", Q_ARG(QString, transport),
                                      Q_ARG(int, port)));
    QCOMPARE(toastTexts(window.get()), QStringList{"Choose UDP or TCP and a port from 1 to 65535"});
    QCOMPARE(window->pages->currentIndex(), page);
    QVERIFY(window->provisioningSection->pending.role.isEmpty());
    // Both the role and the option lines must be empty: the options have to be checked before
    // either of them is filled in.
    QVERIFY(window->provisioningSection->pending.ovpnLines.isEmpty());
    QVERIFY(!window->provisioningSection->setupRunner);
    verifyUnchanged(before);
}

void TestBridgeWindow::ovpnInstallStartsTheRun()
{
    // Without a stored password the set-up page is filled as far as it goes
    // and waits for the user.
    addServer(R"({"serverIpv4AddrIn":"203.0.113.1","sshPort":2222,"sshUser":"admin"})", true);
    QVERIFY(
        QMetaObject::invokeMethod(bridge(), "mobileOvpnInstall", Q_ARG(QString, "tcp"), Q_ARG(int, 1194)));
    QCOMPARE(window->pages->currentIndex(), OrvoUi::pageIndex(OrvoUi::PageId::ServerSetup));
    QCOMPARE(window->provisioningSection->pending.role, QStringLiteral("openvpn"));
    // Both options end in a line break, the last one too, so further lines can be appended
    // directly.
    QCOMPARE(window->provisioningSection->pending.ovpnLines,
             QStringLiteral("ORVO_OVPN_TRANSPORT=tcp\nORVO_OVPN_PORT=1194\n"));
    QCOMPARE(window->provisioningSection->ovpnInstallTransport, QStringLiteral("tcp"));
    QCOMPARE(window->provisioningSection->setupUserEdit->text(), QStringLiteral("admin"));
    // Pins the start of the field only and leaves open whether something follows the address.
    QVERIFY(window->provisioningSection->setupAddressEdit->text().startsWith(QStringLiteral("203.0.113.1")));
    // The file has an address, a port and a user but no password, so the page is shown and the run
    // does not begin.
    QVERIFY(!window->provisioningSection->setupRunner);
    // While a tunnel is up nothing starts.
    window->showPage(OrvoUi::PageId::Home, false);
    // Emptied by hand, so that a role found below could only come from the second call.
    window->provisioningSection->pending.clear();
    window->state->setTunnelConnected(true);
    QVERIFY(
        QMetaObject::invokeMethod(bridge(), "mobileOvpnInstall", Q_ARG(QString, "udp"), Q_ARG(int, 1194)));
    // Looked up with contains() because toasts from the first half of the test may still be in the
    // list.
    QVERIFY(toastTexts(window.get()).contains("Cannot change the protocol while a tunnel is connected."));
    QVERIFY(window->provisioningSection->pending.role.isEmpty());
}

void TestBridgeWindow::backupRestoreRefusals_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("toast");
    const QString notBackup = QStringLiteral("This is not a backup; nothing was changed");
    // Valid JSON of the wrong kind gets the same answer as a text that does not parse.
    QTest::newRow("an array") << "[]" << notBackup;
    QTest::newRow("not JSON") << "{nope" << notBackup;
    // The server list itself is well formed; the missing marker alone makes it no backup.
    QTest::newRow("no marker") << R"({"servers":[{"config":{"serverIpv4AddrIn":"192.0.2.1"}}]})" << notBackup;
    QTest::newRow("another version")
        << R"({"orvoBackup":2,"servers":[{"config":{"serverIpv4AddrIn":"192.0.2.1"}}]})"
        << "This backup was made by another version and cannot be restored";
    // The marker has to be the number 1. The text "1" is not converted and counts as another
    // version.
    QTest::newRow("marker as text")
        << R"({"orvoBackup":"1","servers":[{"config":{"serverIpv4AddrIn":"192.0.2.1"}}]})"
        << "This backup was made by another version and cannot be restored";
    // The document also carries a setting. With no servers to restore, that setting must not be
    // applied either, so the servers are checked first.
    QTest::newRow("no servers") << R"({"orvoBackup":1,"servers":[],"settings":{"killSwitchEnabled":false}})"
                                << "The backup holds no servers; nothing was changed";
    // An entry with an empty config does not count as a server, although the array is not empty.
    QTest::newRow("only empty servers") << R"({"orvoBackup":1,"servers":[{"config":{}}]})"
                                        << "The backup holds no servers; nothing was changed";
    QTest::newRow("while up") << R"({"orvoBackup":1,"servers":[{"config":{"serverIpv4AddrIn":"192.0.2.1"}}]})"
                              << "Cannot restore backup settings during active connection";
}

void TestBridgeWindow::backupRestoreRefusals()
{
    QFETCH(QString, document);
    QFETCH(QString, toast);
    const QString current = addServer(R"({"serverIpv4AddrIn":"203.0.113.1"})", true);
    // Depends on the exact tag of the data row. Renaming the row without changing this text would
    // leave the tunnel down and let the restore go through.
    if (QByteArray(QTest::currentDataTag()) == "while up") window->state->setTunnelConnected(true);
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    const Snapshot before = snapshot();
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileBackupRestore", Q_ARG(QString, document)));
    QCOMPARE(toastTexts(window.get()), QStringList{toast});
    QCOMPARE(changed.count(), 0);
    QCOMPARE(window->catalog->currentPath(), current);
    verifyUnchanged(before);
}

void TestBridgeWindow::backupRestoreTakesTheListedKeys()
{
    const QString old = addServer(R"({"serverIpv4AddrIn":"203.0.113.1"})", true);
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    const int page = window->pages->currentIndex();
    // The index in "active" counts from zero, so 1 means server B. The settings mix two keys that
    // are restored with others that a backup has no right to set.
    const QString document = R"({"orvoBackup":1,"active":1,
        "servers":[{"config":{"serverName":"A","serverIpv4AddrIn":"192.0.2.1"}},
                   {"config":{"serverName":"B","serverIpv4AddrIn":"192.0.2.2"}}],
        "settings":{"killSwitchEnabled":false,"dnsPrimary":"9.9.9.9","lastConfig":"/etc/passwd",
                    "updateUrl":"https://evil.example/u.json","serverList":["/etc/shadow"]}})";
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileBackupRestore", Q_ARG(QString, document)));
    QCOMPARE(toastTexts(window.get()), QStringList{"Settings restored from backup file"});
    QVERIFY(changed.count() >= 1);
    QCOMPARE(window->pages->currentIndex(), page);
    const QStringList list = QSettings().value("serverList").toStringList();
    // Two entries, one for each server in the document. The serverList inside its settings is
    // ignored, since the list is built from the files just written.
    QCOMPARE(list.size(), 2);
    // A restore replaces the servers and does not add to them: the old file is deleted as well as
    // unlisted.
    QVERIFY(!QFile::exists(old));
    QCOMPARE(readProfile(list.at(1)).value("serverName").toString(), QStringLiteral("B"));
    QCOMPARE(window->catalog->currentPath(), list.at(1));
    // Holds the path of the newly written file and not the lastConfig text from the document.
    QCOMPARE(QSettings().value("lastConfig").toString(), list.at(1));
    QCOMPARE(QSettings().value("killSwitchEnabled").toBool(), false);
    QCOMPARE(QSettings().value("dnsPrimary").toString(), QStringLiteral("9.9.9.9"));
    QVERIFY(!QSettings().contains("updateUrl")); // not a backed-up key
    QCOMPARE(state().value("serverName").toString(), QStringLiteral("B"));
}

void TestBridgeWindow::newsAndLogs()
{
    QSignalSpy news(bridge(), SIGNAL(mobileNewsChanged()));
    const int count = int(window->settingsSection->newsFeed->items().size());
    QVERIFY(count >= 1); // the welcome item
    // With count items the valid indexes run from 0 to count - 1, so these are the nearest values
    // outside on both sides.
    for (int index : {-1, count})
        QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileNewsRead", Q_ARG(int, index)));
    // An index out of range changes nothing and is not announced. The calls still return true,
    // because invokeMethod() reports that the method was found and not what it did.
    QCOMPARE(news.count(), 0);
    const QByteArray before = readBytes(window->settingsSection->newsFeed->filePath());
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileNewsRead", Q_ARG(int, 0)));
    QCOMPARE(news.count(), 1);
    QVERIFY(window->settingsSection->newsFeed->items().at(0).read);
    // The read mark is in the file as soon as the command returns, so it does not depend on an
    // orderly exit.
    QVERIFY(readBytes(window->settingsSection->newsFeed->filePath()) != before);
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileNewsMarkAll"));
    QCOMPARE(news.count(), 2);
    // Starts at -1, so the expected 0 has to come from the call.
    int unread = -1;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileNewsUnread", Q_RETURN_ARG(int, unread)));
    QCOMPARE(unread, 0);
    // The log file's size, and clearing it announced.
    window->appendLog(QStringLiteral("a line"));
    double pos = -1;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLogPos", Q_RETURN_ARG(double, pos)));
    QCOMPARE(pos, double(QFileInfo(appLogPath()).size()));
    // Created after the line was appended, so only the clearing is counted.
    QSignalSpy changed(bridge(), SIGNAL(mobileStateChanged()));
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileLogClear"));
    QCOMPARE(changed.count(), 1);
}

void TestBridgeWindow::smallBodies()
{
    // The clipboard, trimmed on the way out, without a toast.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileCopyText", Q_ARG(QString, "  vless://x  ")));
    // The text is put on the clipboard unchanged; trimming happens in the reading command alone.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("  vless://x  "));
    QString text;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileClipboard", Q_RETURN_ARG(QString, text)));
    QCOMPARE(text, QStringLiteral("vless://x"));
    QVERIFY(toastTexts(window.get()).isEmpty());
    // OpenVPN's port and transport as the install page proposes them.
    addServer(R"({"serverIpv4AddrIn":"203.0.113.1","ovpnTransport":"TCP"})", true);
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileOvpnLiveTransport", Q_RETURN_ARG(QString, text)));
    // The file says TCP in capitals, and the proposal is nevertheless udp.
    QCOMPARE(text, QStringLiteral("udp"));
    QSet<int> ports;
    // The range holds 40000 ports, so eight equal draws are practically impossible unless the port
    // is fixed.
    for (int i = 0; i < 8; ++i) {
        int port = 0;
        QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileOvpnLivePort", Q_RETURN_ARG(int, port)));
        QVERIFY(port >= 20000 && port <= 59999);
        ports.insert(port);
    }
    QVERIFY(ports.size() > 1);
    // The kill switch's Toggle flips as a click flips it; a disabled one is left alone.
    Toggle* toggle = window->settingsSection->killSwitchPage->killSwitchToggle();
    const bool was = toggle->isChecked();
    QVERIFY(toggle->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileToggleKillSwitch"));
    QCOMPARE(toggle->isChecked(), !was);
    // The flip also reaches the store. The default of true applies when the key is absent, so a
    // missing write could not pass for a switch turned off.
    QCOMPARE(QSettings().value("killSwitchEnabled", true).toBool(), !was);
    toggle->setEnabled(false);
    // The call itself succeeds on a disabled toggle; what matters is that neither the position nor
    // the setting follows.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileToggleKillSwitch"));
    QCOMPARE(toggle->isChecked(), !was);
    clearToasts(window.get());
    // A language the language page does not list never reaches the restart.
    const Snapshot before = snapshot();
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSetLanguage", Q_ARG(QString, "../../tmp/x")));
    QVERIFY(toastTexts(window.get()).contains("Unknown language: ../../tmp/x"));
    // A change of language ends in a restart, so this flag shows that the command stopped before
    // that point.
    QVERIFY(!window->quitting);
    verifyUnchanged(before);
    // Placeholders answer at once, with or without a result slot.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileInstalledAppsJson", Q_RETURN_ARG(QString, text)));
    QCOMPARE(text, QStringLiteral("[]"));
    // Called once more without a place for the result, as a front end does when it ignores the
    // answer.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileInstalledAppsJson"));
    bool crash = true;
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileHasCrashReport", Q_RETURN_ARG(bool, crash)));
    QVERIFY(!crash);
    for (const char* name :
         {"mobilePickQrCamera", "mobileSyncBootPrefs", "mobileSetupCancel", "mobileSplitPickSites",
          "mobileSplitSaveSites", "mobileKsSave", "mobileBackupMake", "mobileBackupPick",
          "mobileSendCrashReport", "mobileImeHeight", "mobileBottomInset"})
        QVERIFY2(QMetaObject::invokeMethod(bridge(), name), name);
    // The argument types and their number must match the declaration, or the call is not found.
    // With no page change or run expected, it is enough that the call resolves.
    QVERIFY(QMetaObject::invokeMethod(bridge(), "mobileSetupStart", Q_ARG(QString, "h"), Q_ARG(int, 22),
                                      Q_ARG(QString, "u"), Q_ARG(QString, "s"), Q_ARG(QString, "awg"),
                                      Q_ARG(QString, "")));
    // Uses the snapshot from before the language command, so it also covers the placeholders: none
    // of them wrote a setting or a file.
    verifyUnchanged(before);
}

// Creates the application object and runs the slots. The include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestBridgeWindow)
#include "test-bridge-window.moc"
