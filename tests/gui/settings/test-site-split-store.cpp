// Split tunnelling by site in the settings store: one list per mode, the
// older mode-1 list and its migration, the sites menu's import, export and
// clear, the bridge's import text, and what the merged profile carries.
#include "gui/settings/list-menu.h"
#include "gui/settings/site-split-store.h"
#include "tests/gui/settings/settings-store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

using SettingsTest::merged;
using SettingsTest::texts;
using Outcome = SiteListRules::Import::Outcome;

// Settings start empty for each test function and data row, because init() runs before them all.
// Files written into root stay there until the object is destroyed, so tests that write files use
// different names.
class TestSiteSplitStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void currentList_data();
    void currentList();
    void firstWriteInModeOneDropsTheOlderList();
    void modeSwitchSwapsTheList();
    void viewWritesNothing();
    void addAndRemove();
    void exportImportRoundTrip();
    void importFailures();
    void importFixture();
    void bridgeImportText();
    void clearLeavesTheOtherMode();
    void menus();
    void mergedProfile_data();
    void mergedProfile();

private:
    QTemporaryDir root;
};

void TestSiteSplitStore::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // before the store has been pointed at the temporary folder.
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
}

void TestSiteSplitStore::init()
{
    SettingsTest::emptyStore();
}

// The rows pin down where a list comes from. The mode selects splitSitesDirect or splitSitesVpn,
// and splitSites is a fallback for mode 1 alone, used while splitSitesDirect is absent. A store
// without splitSitesMode behaves as mode 1.
void TestSiteSplitStore::currentList_data()
{
    QTest::addColumn<QVariantMap>("store");
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<QString>("description");

    const QStringList legacy{"old.example"};
    const QStringList direct{"direct.example"};
    const QStringList vpn{"vpn.example"};
    const QString bypass = "Addresses from the list should not be accessed via VPN";
    const QString only = "Only the sites listed here will be accessed through the VPN. KillSwitch is relaxed "
                         "while connected.";
    QTest::newRow("nothing stored") << QVariantMap{} << QStringList() << bypass;
    QTest::newRow("mode 1 reads the older list") << QVariantMap{{"splitSites", legacy}} << legacy << bypass;
    QTest::newRow("mode 1 prefers its own list")
        << QVariantMap{{"splitSites", legacy}, {"splitSitesDirect", direct}} << direct << bypass;
    // The presence of the key decides, not its content. If an empty list fell back to the older
    // one, sites the user had removed would come back.
    QTest::newRow("an empty own list still wins")
        << QVariantMap{{"splitSites", legacy}, {"splitSitesDirect", QStringList()}} << QStringList()
        << bypass;
    QTest::newRow("mode 2 never reads the older list")
        << QVariantMap{{"splitSitesMode", 2}, {"splitSites", legacy}} << QStringList() << only;
    QTest::newRow("mode 2") << QVariantMap{{"splitSitesMode", 2},
                                           {"splitSitesVpn", vpn},
                                           {"splitSitesDirect", direct}}
                            << vpn << only;
    // A mode outside 1 and 2 shares the list and the description of mode 1 but not its fallback.
    // Here direct.example is found; in the next row, with splitSites alone, the result is empty.
    QTest::newRow("mode 3 reads the direct list only")
        << QVariantMap{{"splitSitesMode", 3}, {"splitSites", legacy}, {"splitSitesDirect", direct}} << direct
        << bypass;
    QTest::newRow("mode 0 without a direct list")
        << QVariantMap{{"splitSitesMode", 0}, {"splitSites", legacy}} << QStringList() << bypass;
}

void TestSiteSplitStore::currentList()
{
    QFETCH(QVariantMap, store);
    QFETCH(QStringList, sites);
    QFETCH(QString, description);
    // Refills the store that init() has just emptied, so the row's map is all that is stored.
    SettingsTest::emptyStore(store);
    const SiteSplitStore::View view = SiteSplitStore::view();
    QCOMPARE(view.sites, sites);
    QCOMPARE(view.description, description);
    // The flags follow the exact mode number. In the rows for modes 0 and 3 both must be false,
    // although the list and text shown are those of the direct mode.
    QCOMPARE(view.viaVpnSelected, view.mode == 2);
    QCOMPARE(view.directSelected, view.mode == 1);
    // The merge sends the same list.
    QCOMPARE(texts(merged().value("splitTunnelSites")), sites);
}

// The first write must carry the older entries over before their key goes. addSite() appends to
// the list as it is read, so old.example plus new.example lands in splitSitesDirect and nothing is
// lost when splitSites is removed.
void TestSiteSplitStore::firstWriteInModeOneDropsTheOlderList()
{
    SettingsTest::emptyStore({{"splitSites", QStringList{"old.example"}}});
    QCOMPARE(SiteSplitStore::addSite("new.example"), SiteListRules::Added::Appended);
    // QSettings objects for the same store in one process see each other's changes at once, so
    // this one also serves the second half, after the store has been refilled.
    QSettings settings;
    QVERIFY(!settings.contains("splitSites"));
    QCOMPARE(settings.value("splitSitesDirect").toStringList(), (QStringList{"old.example", "new.example"}));

    // Mode 2 writes its own list and leaves an older mode-1 list alone.
    SettingsTest::emptyStore({{"splitSitesMode", 2}, {"splitSites", QStringList{"old.example"}}});
    SiteSplitStore::writeSites({"vpn.example"});
    QVERIFY(settings.contains("splitSites"));
    QCOMPARE(settings.value("splitSitesVpn").toStringList(), QStringList{"vpn.example"});
}

// The argument is a position in the segmented control, not a mode: 0 stands for mode 2 and 1 for
// mode 1. Passing a mode number here would select the wrong list.
void TestSiteSplitStore::modeSwitchSwapsTheList()
{
    SiteSplitStore::addSite("direct.example");
    SiteSplitStore::setModeFromSegment(0);
    QCOMPARE(SiteSplitStore::mode(), 2);
    QCOMPARE(SiteSplitStore::sites(), QStringList());
    SiteSplitStore::addSite("vpn.example");
    SiteSplitStore::setModeFromSegment(1);
    QCOMPARE(SiteSplitStore::mode(), 1);
    QCOMPARE(SiteSplitStore::sites(), QStringList{"direct.example"});
    // Going back a second time shows that the visit to mode 1 left the mode-2 list intact, and not
    // just the other way round.
    SiteSplitStore::setModeFromSegment(0);
    QCOMPARE(SiteSplitStore::sites(), QStringList{"vpn.example"});
}

// Reading falls back to splitSites but must not migrate it; that waits for the first write. A
// migration on read would replace splitSites with splitSitesDirect, and the comparison of the keys
// would fail.
void TestSiteSplitStore::viewWritesNothing()
{
    SettingsTest::emptyStore({{"splitSites", QStringList{"old.example"}}});
    const QStringList before = SettingsTest::storedKeys();
    SiteSplitStore::view();
    SiteSplitStore::sites();
    QCOMPARE(SettingsTest::storedKeys(), before);
}

void TestSiteSplitStore::addAndRemove()
{
    QCOMPARE(SiteSplitStore::addSite(" a.example "), SiteListRules::Added::Appended);
    // An IPv4 prefix ends at 32, so /100 is refused and, as the list below shows, leaves no entry
    // behind.
    QCOMPARE(SiteSplitStore::addSite("1.2.3.4/100"), SiteListRules::Added::Refused);
    // The duplicate is found because the first entry was trimmed before it was stored: " a.example
    // " and "a.example" are the same site.
    QCOMPARE(SiteSplitStore::addSite("a.example"), SiteListRules::Added::AlreadyListed);
    QCOMPARE(SiteSplitStore::addSite("b.example"), SiteListRules::Added::Appended);
    QCOMPARE(SiteSplitStore::sites(), (QStringList{"a.example", "b.example"}));
    SiteSplitStore::removeSite("a.example");
    QCOMPARE(SiteSplitStore::sites(), QStringList{"b.example"});
}

void TestSiteSplitStore::exportImportRoundTrip()
{
    const QStringList list{"one.example.com", "two.example.com", "10.0.0.0/8"};
    SiteSplitStore::writeSites(list);
    const QString path = root.filePath("orvo_sites.json");
    QString error;
    QVERIFY2(SiteSplitStore::exportFile(path, &error), qPrintable(error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Compares the exact bytes, so indentation of four spaces, one entry per line, the list's
    // order and the final newline are all part of the file format.
    QCOMPARE(bytes,
             QByteArray("[\n    \"one.example.com\",\n    \"two.example.com\",\n    \"10.0.0.0/8\"\n]\n"));

    // Mode 2 has no list yet, so the sites found after the import can have come from the file
    // alone and not from the writeSites() call above.
    SiteSplitStore::setModeFromSegment(0);
    QCOMPARE(SiteSplitStore::importFile(path, false).outcome, Outcome::Stored);
    QCOMPARE(SiteSplitStore::sites(), list);
    // The same file again adds nothing.
    QCOMPARE(SiteSplitStore::importFile(path, false).skipped, 0);
    // With false the import adds to the list. Entries already present are dropped without being
    // counted as skipped: three sites before, three after, and a count of 0.
    QCOMPARE(SiteSplitStore::sites(), list);
    // An export must leave nothing beside the target, such as the suffixed temporary file
    // QSaveFile uses while writing. Hidden files are included in the search.
    QVERIFY(QDir(root.path()).entryList({"orvo_sites.json.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A JSON object and a missing file end in the same outcome and the same error toast. Importing
// with true is the harder case, since the old list must survive until the new content has proved
// usable.
void TestSiteSplitStore::importFailures()
{
    SiteSplitStore::writeSites({"kept.example"});
    const QString object = root.filePath("object.json");
    QFile file(object);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"sites": ["a.example"]})");
    // Closing flushes QFile's buffer; otherwise importFile() could read the file before its
    // content is there.
    file.close();
    for (const QString& path : {object, root.filePath("missing.json")}) {
        const SiteListRules::Import import = SiteSplitStore::importFile(path, true);
        QCOMPARE(import.outcome, Outcome::NotArray);
        QCOMPARE(import.toast(), QStringLiteral("Sites file is not a JSON array"));
        QVERIFY(import.toastIsError());
        QCOMPARE(SiteSplitStore::sites(), QStringList{"kept.example"});
    }
    QString error;
    QVERIFY(!SiteSplitStore::exportFile(root.filePath("no/such/folder/sites.json"), &error));
    QVERIFY(!error.isEmpty());
}

void TestSiteSplitStore::importFixture()
{
    const QString path = SettingsTest::dataFile("sites-mixed.json");
    const SiteListRules::Import import = SiteSplitStore::importFile(path, true);
    QCOMPARE(import.outcome, Outcome::Stored);
    QCOMPARE(SiteSplitStore::sites(),
             (QStringList{"one.example.com", "two.example.com", "198.51.100.0/24", "2001:db8::/48"}));
    // Unusable entries are counted but do not make the import fail: the outcome is Stored even
    // though five were left out.
    QCOMPARE(import.skipped, 5);
}

void TestSiteSplitStore::bridgeImportText()
{
    SiteSplitStore::writeSites({"kept.example"});
    // Four entries shrink to one: the first is trimmed, the blank and the number are dropped, and
    // the last repeats the first. Because the import replaces the list, kept.example goes as well.
    const QByteArray text = R"([" one.example.com ", "", 7, "one.example.com"])";
    QCOMPARE(SiteSplitStore::importText(text, true).outcome, Outcome::Stored);
    QCOMPARE(SiteSplitStore::sites(), QStringList{"one.example.com"});
    QCOMPARE(SiteSplitStore::importText("not json", true).outcome, Outcome::NotArray);
    QCOMPARE(SiteSplitStore::sites(), QStringList{"one.example.com"});
}

void TestSiteSplitStore::clearLeavesTheOtherMode()
{
    SettingsTest::emptyStore(
        {{"splitSites", QStringList{"old.example"}}, {"splitSitesVpn", QStringList{"vpn.example"}}});
    // No mode is stored, so this clears the mode-1 list. The older key has to go too, as it is
    // what mode 1 reads while splitSitesDirect is absent.
    SiteSplitStore::clearSites();
    QSettings settings;
    QVERIFY(!settings.contains("splitSites"));
    QCOMPARE(settings.value("splitSitesDirect").toStringList(), QStringList());
    QCOMPARE(settings.value("splitSitesVpn").toStringList(), QStringList{"vpn.example"});
}

void TestSiteSplitStore::menus()
{
    // The order of the items is relied on elsewhere: the page tests pick export, clear and add by
    // their index.
    const ListMenu sites = ListMenu::sites();
    QCOMPARE(sites.width, 300);
    QCOMPARE(sites.height, 230);
    QCOMPARE(sites.items.size(), 4);
    QCOMPARE(sites.items[0].text, QStringLiteral("Add imported sites to existing ones"));
    QCOMPARE(sites.items[0].height, 72);
    QCOMPARE(sites.items[0].action, ListMenuItem::Action::ImportAdd);
    QCOMPARE(sites.items[1].action, ListMenuItem::Action::ImportReplace);
    QCOMPARE(sites.items[2].action, ListMenuItem::Action::Export);
    QCOMPARE(sites.items[3].action, ListMenuItem::Action::Clear);
    QCOMPARE(sites.items[3].text, QStringLiteral("Clear site list"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(sites.items[i].destructive, i == 3);

    // The menu's texts are chosen when it is built, so it has to be requested again after the
    // language changes.
    uiRussian = 1;
    QCOMPARE(ListMenu::sites().items[1].text, QStringLiteral("Заменить список сайтов"));
    QCOMPARE(SiteSplitStore::saveDialog("/home/u/Documents").path,
             QStringLiteral("/home/u/Documents/orvo_sites.json"));
    QCOMPARE(SiteSplitStore::openDialog().filter, QStringLiteral("Файлы сайтов (*.json)"));
}

// The profile folds the switch and the stored mode into one number: 0 while the switch is off,
// otherwise the mode as stored. The list is sent in either case.
void TestSiteSplitStore::mergedProfile_data()
{
    QTest::addColumn<QVariantMap>("store");
    QTest::addColumn<QStringList>("sites");
    QTest::addColumn<int>("sitesMode");

    const QStringList direct{"direct.example"};
    QTest::newRow("off still carries the list") << QVariantMap{{"splitSitesDirect", direct}} << direct << 0;
    QTest::newRow("on, directly") << QVariantMap{{"splitSitesEnabled", true}, {"splitSitesDirect", direct}}
                                  << direct << 1;
    QTest::newRow("on, via VPN") << QVariantMap{{"splitSitesEnabled", true},
                                                {"splitSitesMode", 2},
                                                {"splitSitesVpn", QStringList{"vpn.example"}},
                                                {"splitSitesDirect", direct}}
                                 << QStringList{"vpn.example"} << 2;
    QTest::newRow("older list") << QVariantMap{{"splitSitesEnabled", true},
                                               {"splitSites", QStringList{"old.example"}}}
                                << QStringList{"old.example"} << 1;
    QTest::newRow("mode 3 sent as stored")
        << QVariantMap{{"splitSitesEnabled", true}, {"splitSitesMode", 3}} << QStringList() << 3;
}

void TestSiteSplitStore::mergedProfile()
{
    QFETCH(QVariantMap, store);
    QFETCH(QStringList, sites);
    QFETCH(int, sitesMode);
    SettingsTest::emptyStore(store);
    const QJsonObject profile = merged();
    QCOMPARE(texts(profile.value("splitTunnelSites")), sites);
    // An empty list must still be sent as an array, which the mode 3 row checks; a missing value
    // would read as no texts too.
    QVERIFY(profile.value("splitTunnelSites").isArray());
    // The default of -1 keeps a missing mode apart from 0, which is the valid value for off.
    QCOMPARE(profile.value("splitTunnelSitesMode").toInt(-1), sitesMode);
}

// Nothing here shows a widget, so the tests run without a GUI application or a display.
QTEST_GUILESS_MAIN(TestSiteSplitStore)
#include "test-site-split-store.moc"
