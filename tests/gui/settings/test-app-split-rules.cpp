// Split tunnelling by application: executables by absolute path, the picker's
// filter, the list edits and what they store, the search, the notice, and the
// merged profile's application mode.
#include "gui/settings/app-split-rules.h"
#include "tests/gui/settings/settings-store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using OrvoSettings::AppSplitSettings;

// Runs the rules on real files in a temporary folder, because permissions on disk, not names,
// decide what counts as executable. initTestCase() points the settings at private folders and
// creates the files once; init() empties the store before each case and data row while the files
// stay. The editing cases pass one AppSplitSettings by pointer through add, remove and the mode
// setters, then check both the struct and the keys written. The last case hands such a struct to
// the connection merge.
class TestAppSplitRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void executables_data();
    void executables();
    void addTakesExecutablesOnce();
    void listEditsStoreOnlyTheList();
    void switchAndSegmentsStoreAllThree();
    void search_data();
    void search();
    void texts();
    void mergedProfile();

private:
    QString file(const QString& name, QFile::Permissions permissions);
    QTemporaryDir root;
    // Absolute path of the executable script, filled in by initTestCase(); the cases compare
    // stored lists with it.
    QString tool;
};

// Gives an empty string when the file can't be opened, which a QVERIFY around the call turns into
// a failure of the setup.
QString TestAppSplitRules::file(const QString& name, QFile::Permissions permissions)
{
    const QString path = root.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("#!/bin/sh\n");
    f.close();
    // A new file gets its mode from the process umask, so the bits are set explicitly once it is
    // written.
    f.setPermissions(permissions);
    return path;
}

void TestAppSplitRules::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
    const QFile::Permissions exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    tool = file("tool", exec);
    // Differs from "tool" only by case, so the cases need a case-sensitive file system; elsewhere
    // this would reopen the first file and the two would count as one.
    QVERIFY(!file("Tool", exec).isEmpty());
    QVERIFY(!file("notes.txt", QFile::ReadOwner | QFile::WriteOwner).isEmpty());
    QVERIFY(!file("app.exe", QFile::ReadOwner | QFile::WriteOwner).isEmpty());
    QVERIFY(QDir(root.path()).mkdir("folder"));
    QVERIFY(QFile::link(tool, root.filePath("tool-link")));
}

void TestAppSplitRules::init()
{
    SettingsTest::emptyStore();
}

void TestAppSplitRules::executables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("shown");
    QTest::newRow("executable") << "tool" << true << true;
    QTest::newRow("link to one") << "tool-link" << true << true;
    QTest::newRow("not executable") << "notes.txt" << false << false;
    QTest::newRow("a name ending in .exe is nothing special") << "app.exe" << false << false;
    // A folder is refused as an application but still shown, since the picker could not be used to
    // walk into it otherwise.
    QTest::newRow("folder") << "folder" << false << true;
    QTest::newRow("missing") << "missing" << false << false;
}

void TestAppSplitRules::executables()
{
    QFETCH(QString, name);
    QFETCH(bool, executable);
    QFETCH(bool, shown);
    // As root every file with an execute bit counts; the owner bits decide here.
    const QFileInfo info(root.filePath(name));
    QCOMPARE(AppSplitRules::isExecutable(info), executable);
    QCOMPARE(AppSplitRules::pickerShows(info), shown);
}

void TestAppSplitRules::addTakesExecutablesOnce()
{
    AppSplitSettings split;
    // Reduces to the path of tool once "folder/.." is resolved, so it tests that duplicates are
    // found by cleaned path and not by spelling.
    const QString messy = root.path() + "/folder/../tool";
    const AppSplitRules::Added added =
        AppSplitRules::add(&split, {tool, messy, root.filePath("Tool"), root.filePath("notes.txt"), "tool"});
    // All five inputs count as chosen. tool and Tool are appended, the messy path is a silent
    // duplicate, and notes.txt and the relative "tool" are refused: 2 + 1 + 2 = 5.
    QCOMPARE(added.chosen, 5);
    QCOMPARE(added.appended, 2);
    QCOMPARE(split.apps, (QStringList{tool, root.filePath("Tool")}));
    QCOMPARE(added.refused, (QStringList{root.filePath("notes.txt"), "tool"}));
    QCOMPARE(QSettings().value("splitApps").toStringList(), split.apps);
}

void TestAppSplitRules::listEditsStoreOnlyTheList()
{
    AppSplitSettings split;
    split.apps = {tool, root.filePath("Tool"), tool};
    // The path is already listed, yet the list is still written; the mode and the switch must not
    // be stored along with it.
    AppSplitRules::add(&split, {tool});
    QCOMPARE(SettingsTest::storedKeys(), QStringList{"splitApps"});
    // tool stands first and last in the list, and one call has to take out both copies.
    AppSplitRules::remove(&split, tool);
    QCOMPARE(split.apps, QStringList{root.filePath("Tool")});
    QCOMPARE(SettingsTest::storedKeys(), QStringList{"splitApps"});
    // Nothing chosen: nothing happens.
    SettingsTest::emptyStore();
    AppSplitRules::add(&split, {});
    QVERIFY(SettingsTest::storedKeys().isEmpty());
}

void TestAppSplitRules::switchAndSegmentsStoreAllThree()
{
    // With splitMode alone in the store, the settings read must work out from it that the switch
    // is on.
    SettingsTest::emptyStore({{"splitMode", 2}});
    AppSplitSettings split = OrvoSettings::appSplitSettings();
    QVERIFY(split.enabled);
    AppSplitRules::setModeFromSegment(&split, 1);
    QCOMPARE(split.mode, 1);
    QSettings settings;
    QCOMPARE(settings.value("splitAppsMode").toInt(), 1);
    QCOMPARE(settings.value("splitAppsEnabled").toBool(), true);
    // The list is empty here, so contains() is asked: value() would give an empty list for a
    // missing key too.
    QVERIFY(settings.contains("splitApps"));
    // The setters write the three splitApps keys and leave splitMode as it was, at 2 although the
    // application mode is now 1.
    QCOMPARE(settings.value("splitMode").toInt(), 2);
    AppSplitRules::setEnabled(&split, false);
    // Segments and modes are numbered differently: segment 0 means mode 2, segment 1 means mode 1.
    // Picking a segment while the switch is off stores the mode without turning it on.
    AppSplitRules::setModeFromSegment(&split, 0);
    QCOMPARE(OrvoSettings::appSplitSettings().mode, 2);
    QCOMPARE(OrvoSettings::appSplitSettings().enabled, false);
}

void TestAppSplitRules::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"/usr/bin/Firefox", "/opt/tor/tor", "/usr/bin/curl"};
    QTest::newRow("empty") << "" << all;
    // Trimming leaves an empty search, which shows the whole list instead of nothing.
    QTest::newRow("blanks only") << "   " << all;
    QTest::newRow("case and blanks ignored") << "  firefox " << QStringList{"/usr/bin/Firefox"};
    // The search looks in the whole path, not just the file name, so a folder finds the two
    // applications below it and leaves out /opt/tor/tor.
    QTest::newRow("folder") << "/usr/bin" << QStringList{"/usr/bin/Firefox", "/usr/bin/curl"};
    QTest::newRow("nothing") << "chrome" << QStringList();
}

void TestAppSplitRules::search()
{
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    QCOMPARE(AppSplitRules::visible({"/usr/bin/Firefox", "/opt/tor/tor", "/usr/bin/curl"}, search), shown);
}

void TestAppSplitRules::texts()
{
    QCOMPARE(AppSplitRules::description(2),
             QStringLiteral("Only the apps from the list should have access via VPN"));
    QCOMPARE(AppSplitRules::description(1),
             QStringLiteral("Apps from the list should not have access via VPN"));
    QVERIFY(AppSplitRules::notice(true).contains(QLatin1String("recognised by its executable")));
    QVERIFY(AppSplitRules::notice(false).startsWith(
        QLatin1String("Split tunneling by application is unavailable on this computer")));
    QVERIFY(!AppSplitRules::pickerFilter().contains(QLatin1String(".exe")));
    uiRussian = 1;
    QVERIFY(AppSplitRules::notice(false).contains(QStringLiteral("недоступно на этом компьютере")));
    QCOMPARE(AppSplitRules::pickerFilter(), QStringLiteral("Исполняемые файлы (*)"));
}

void TestAppSplitRules::mergedProfile()
{
    AppSplitSettings split;
    AppSplitRules::add(&split, {tool});
    QJsonObject profile = SettingsTest::merged({}, split);
    // While the switch is off the mode is 0, though the list is still sent. The default of -1
    // keeps a missing key from passing as 0.
    QCOMPARE(profile.value("splitTunnelMode").toInt(-1), 0);
    QCOMPARE(SettingsTest::texts(profile.value("splitTunnelApps")), QStringList{tool});
    AppSplitRules::setEnabled(&split, true);
    AppSplitRules::setModeFromSegment(&split, 0);
    // Once enabled, the profile carries the mode and not the segment: segment 0 arrives as 2.
    QCOMPARE(SettingsTest::merged({}, split).value("splitTunnelMode").toInt(), 2);
    AppSplitRules::setModeFromSegment(&split, 1);
    QCOMPARE(SettingsTest::merged({}, split).value("splitTunnelMode").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestAppSplitRules)
#include "test-app-split-rules.moc"
