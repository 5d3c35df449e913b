// The application page: its rows as data, the switches' rules (autostart and
// start minimized, the simple-mode restart) and the reset of all settings.
#include "gui/base/page-id.h"
#include "gui/base/process-state.h"
#include "gui/profiles/server-store.h"
#include "gui/settings/application-prefs.h"
#include "gui/settings/news-feed.h"
#include "tests/gui/settings/settings-store.h"

#include <QFile>
#include <QTest>

namespace {

// Drives the application page with recording lambdas in place of the ports that would reach the
// system. Restart keeps the arguments and delay of each requested restart, one entry per call;
// fn() returns a lambda holding this, so the object must outlive the ports it is given to. Rows
// are read as plain data, switches are thrown by id through onSwitch(), and the reset case works
// on a real store and real files. init() clears the process state as well as the store, because
// simple mode is also set in the process.
struct Restart
{
    QList<QStringList> arguments;
    QList<int> delays;
    SuccessorRestart::Fn fn()
    {
        return [this](const QStringList& args, int delayMs) {
            arguments << args;
            delays << delayMs;
        };
    }
};

} // namespace

class TestApplicationPrefs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void rows();
    void startMinimizedFollowsAutostart();
    void otherSwitchesStore();
    void simpleModeRestarts_data();
    void simpleModeRestarts();
    void resetEmptiesTheStoreAndDeletesOnlyTheCurrentServer();

private:
    QTemporaryDir root;
};

void TestApplicationPrefs::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
}

void TestApplicationPrefs::init()
{
    SettingsTest::emptyStore();
    OrvoUi::resetProcessState();
}

void TestApplicationPrefs::rows()
{
    // The process holds its own simple-mode flag, so it is brought in line with the emptied store
    // before the rows are built; the same happens after the second emptyStore() below.
    OrvoUi::setSimpleModeOn(OrvoSettings::simpleModeOn());
    const QList<RowSpec> rows = ApplicationPrefs::rows("ru");
    QStringList ids;
    for (const RowSpec& row : rows)
        ids << row.id;
    // The order matters beyond this line, since the checks below pick rows by index: 3 is
    // startMinimized, 6 the language, 9 the reset.
    QCOMPARE(ids, (QStringList{"simpleMode", "autoLaunch", "autoConnect", "startMinimized", "updateCheck",
                               "notifyState", "language", "theme", "logging", "reset"}));
    // A fresh store without servers: simple mode on, notifications on, the rest off.
    const bool checked[] = {true, false, false, false, false, true};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(rows[i].trailing, RowSpec::Trailing::Switch);
        QCOMPARE(rows[i].checked, checked[i]);
    }
    // Start minimized can't be used while autostart is off, which it is in a fresh store.
    QVERIFY(!rows[3].enabled);
    QVERIFY(rows[3].gapAfter);
    // The language shown comes from the "ru" argument, while the texts follow uiRussian, still 0;
    // that is why the theme below reads "Dark" in English.
    QCOMPARE(rows[6].value, QStringLiteral("Русский"));
    QCOMPARE(rows[6].page, OrvoUi::pageIndex(OrvoUi::PageId::Language));
    QCOMPARE(rows[7].value, QStringLiteral("Dark"));
    QCOMPARE(rows[7].page, OrvoUi::pageIndex(OrvoUi::PageId::Theme));
    QCOMPARE(rows[8].subtitle, QStringLiteral("Disabled"));
    QCOMPARE(rows[8].page, OrvoUi::pageIndex(OrvoUi::PageId::Logging));
    QCOMPARE(rows[9].tone, RowSpec::Tone::Warning);
    // The reset row leads to no page, which -1 stands for.
    QCOMPARE(rows[9].page, -1);
    // Building the rows must only read: a default written here would make a fresh store look like
    // one the user had set.
    QVERIFY(SettingsTest::storedKeys().isEmpty());

    // No simpleMode key is stored, so the default decides: one entry in serverList is enough to
    // turn it off, and the file need not exist.
    SettingsTest::emptyStore({{"serverList", QStringList{"/x/server-1.json"}}, {"loggingEnabled", true}});
    OrvoUi::setSimpleModeOn(OrvoSettings::simpleModeOn());
    QVERIFY(!ApplicationPrefs::rows("en")[0].checked);
    QCOMPARE(ApplicationPrefs::rows("en")[8].subtitle, QStringLiteral("Enabled"));
}

void TestApplicationPrefs::startMinimizedFollowsAutostart()
{
    QList<bool> autostart;
    ApplicationPrefs::Ports ports;
    ports.setAutostart = [&](bool on) { autostart << on; };

    // Autostart is off, so the switch is refused: revert asks the page to put it back, and the key
    // must stay out of the store.
    ApplicationPrefs::Switched refused = ApplicationPrefs::onSwitch("startMinimized", true, ports);
    QVERIFY(refused.revert);
    QVERIFY(!QSettings().contains("startMinimized"));

    const ApplicationPrefs::Switched on = ApplicationPrefs::onSwitch("autoLaunch", true, ports);
    // The result tells the page to enable the dependent row at once; rows() built anew from the
    // store has to agree.
    QVERIFY(on.startMinimizedEnabled);
    QVERIFY(ApplicationPrefs::rows("en")[3].enabled);
    QVERIFY(!ApplicationPrefs::onSwitch("startMinimized", true, ports).revert);
    QCOMPARE(QSettings().value("startMinimized").toBool(), true);

    const ApplicationPrefs::Switched off = ApplicationPrefs::onSwitch("autoLaunch", false, ports);
    QVERIFY(!off.startMinimizedEnabled);
    // Four switch calls but two entries: the port hears about autoLaunch only, not about either
    // try at startMinimized.
    QCOMPARE(autostart, (QList<bool>{true, false}));
    QCOMPARE(QSettings().value("autoLaunch").toBool(), false);
    // Turning autostart off leaves start minimized as it was stored.
    QCOMPARE(QSettings().value("startMinimized").toBool(), true);
}

void TestApplicationPrefs::otherSwitchesStore()
{
    Restart restart;
    ApplicationPrefs::Ports ports;
    ports.restart = restart.fn();
    for (const char* key : {"autoConnect", "updateCheck", "notifyState"}) {
        ApplicationPrefs::onSwitch(key, true, ports);
        QCOMPARE(QSettings().value(key).toBool(), true);
        ApplicationPrefs::onSwitch(key, false, ports);
        QCOMPARE(QSettings().value(key).toBool(), false);
    }
    // Six changes were stored and none asked for a restart, unlike the simple-mode switch.
    QVERIFY(restart.arguments.isEmpty());
}

void TestApplicationPrefs::simpleModeRestarts_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QStringList>("arguments");
    // The successor is told not to ask for administrator rights only when this process runs
    // without them; "--successor" is passed in both cases.
    QTest::newRow("not elevated") << false << QStringList{"--no-admin-prompt", "--successor"};
    QTest::newRow("elevated") << true << QStringList{"--successor"};
}

void TestApplicationPrefs::simpleModeRestarts()
{
    QFETCH(bool, elevated);
    QFETCH(QStringList, arguments);
    Restart restart;
    ApplicationPrefs::Ports ports;
    ports.elevated = elevated;
    ports.restart = restart.fn();
    ApplicationPrefs::onSwitch("simpleMode", false, ports);
    // Compared as a list of calls, so a second restart request would fail here too.
    QCOMPARE(restart.arguments, QList<QStringList>{arguments});
    QCOMPARE(restart.delays, QList<int>{0});
    // The new process has only the stored value to go by, so the choice must be in the settings
    // and not just in this process.
    QCOMPARE(QSettings().value("simpleMode").toBool(), false);
}

void TestApplicationPrefs::resetEmptiesTheStoreAndDeletesOnlyTheCurrentServer()
{
    QVERIFY(QDir().mkpath(ServerStore::serversDir()));
    const QString current = ServerStore::serversDir() + "/server-1.json";
    const QString other = ServerStore::serversDir() + "/server-2.json";
    for (const QString& path : {current, other}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    NewsFeed news;
    // Loading leaves a feed file on disk, which gives the reset something it must not delete.
    news.load();
    QVERIFY(QFile::exists(news.filePath()));

    QSettings settings;
    settings.setValue("serverList", QStringList{current, other});
    settings.setValue("lastConfig", current);
    // Keys inside groups, one of them two levels deep, show that the reset empties the whole store
    // and not just the top-level keys.
    settings.setValue("healthBaseline/server-1", 42);
    settings.setValue("shareClient/7/kind", "copy");
    settings.setValue("newsRead", QStringList{"x"});
    ServerStore store(&settings);
    // The reset deletes the file of the store's current server, so one has to be chosen first;
    // lastConfig makes it server-1.
    store.chooseStartupServer();
    QCOMPARE(store.currentPath(), current);

    QStringList calls;
    Restart restart;
    ApplicationPrefs::ResetPorts ports;
    // Log, deactivation and toast write into one list, so their order can be compared. The restart
    // is recorded apart, and its place among them is not checked.
    ports.bootLog = [&](const QString& line) { calls << "log " + line; };
    ports.deactivate = [&] { calls << "deactivate"; };
    ports.toast = [&](const QString& text, int ms) {
        calls << QStringLiteral("toast %1 %2").arg(text).arg(ms);
    };
    ports.restart = restart.fn();
    ApplicationPrefs::resetAll(&store, &settings, ports);

    // The log line comes before the deactivation it announces, and the toast follows both.
    QCOMPARE(calls, (QStringList{"log ipc send: deactivate (reset)", "deactivate",
                                 "toast Settings reset. Restarting ORVO… 4000"}));
    QVERIFY(!QFile::exists(current));
    // Being in serverList is not enough to lose the file: the reset clears the list but removes
    // the current server's file alone.
    QVERIFY(QFile::exists(other));
    QVERIFY(QFile::exists(news.filePath()));
    QVERIFY(SettingsTest::storedKeys().isEmpty());
    QCOMPARE(restart.arguments, QList<QStringList>{(QStringList{"--no-admin-prompt", "--successor"})});
    // A reset asks for a delay of 600 ms, where the simple-mode switch asks for none.
    QCOMPARE(restart.delays, QList<int>{600});
    // The successor starts as a fresh store says.
    QVERIFY(OrvoSettings::simpleModeOn());
}

QTEST_GUILESS_MAIN(TestApplicationPrefs)
#include "test-application-prefs.moc"
