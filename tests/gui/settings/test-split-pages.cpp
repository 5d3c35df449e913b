/*
 * Drives the split tunnelling pages, the status pill and the split sheet through clicks and typed
 * text, then checks the rows, the stored settings, the merged profile and the toasts. The rig's
 * ports connect a page to its sheets, dialogs and toasts: a test sets the dialog's answer first,
 * triggers the action, then reads what the rig recorded. Site pages work on the settings store
 * directly, while the application page also edits a settings struct passed by pointer, which must
 * outlive it. The store is emptied and the rig rebuilt before each test function and data row.
 */
#include "gui/settings/app-split-rules.h"
#include "gui/settings/list-file.h"
#include "gui/settings/pages/app-split-page.h"
#include "gui/settings/pages/dns-exceptions-page.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/site-split-page.h"
#include "gui/settings/pages/split-sheet.h"
#include "gui/settings/pages/split-status-pill.h"
#include "gui/settings/site-split-store.h"
#include "gui/settings/split-status.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/ready-sheets.h"
#include "gui/widgets/seg-cell.h"
#include "platform/split-tunnel-component.h"
#include "tests/gui/settings/page-rig.h"

#include <QFile>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <tuple>

// Split tunnelling by site (with its list menu) and by application, the home
// page's status line and the split sheet, each built alone.
class TestSplitPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void siteAdd_data();
    void siteAdd();
    void siteModesKeepTheirLists();
    void siteLegacyListGoesWithTheFirstChange();
    void siteRemoveAsksFirst();
    void siteMenuIsAnchored();
    void siteImportExportRoundTrip();
    void siteSwitchReachesTheProfile();
    void lockWhileConnected();
    void appAddsExecutablesOnly();
    void appSearchFilters();
    void appSwitchAndModeStoreAllThree();
    void statusLine_data();
    void statusLine();
    void sheetRowsOpenTheirPages();
    void addButtonsFollowTheirFields_data();
    void addButtonsFollowTheirFields();

private:
    QString executable(const QString& name, bool runnable);
    QTemporaryDir root;
    std::unique_ptr<PageRig> rig;
};

void TestSplitPages::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
    // Fonts are loaded before any widget exists, because the text widths measured in the status
    // line test depend on them.
    PageTest::loadFonts();
}

void TestSplitPages::init()
{
    SettingsTest::emptyStore();
    // Replaces the rig of the previous test, so recorded toasts and dialogs, preset answers and
    // the connected flag do not carry over. Pages that were locals of that test are already
    // destroyed by then.
    rig = std::make_unique<PageRig>();
}

// Writes a small script into root and returns its path, or an empty string if the file cannot be
// opened. The content is the same in both cases; the owner's execute permission is what runnable
// changes.
QString TestSplitPages::executable(const QString& name, bool runnable)
{
    const QString path = root.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("#!/bin/sh\n");
    file.close();
    // setPermissions() sets the whole set rather than adding to it, so read and write have to be
    // listed along with the optional execute bit.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (runnable) permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

// ---- sites -------------------------------------------------------------------------

void TestSplitPages::siteAdd_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QString>("toast");
    const QString refused = SiteListRules::refusedText();
    // Trimming is the only change made to a domain. Letter case is kept and compared, so
    // "Example.com" is stored next to "example.com" instead of counting as a duplicate.
    QTest::newRow("domain, trimmed") << " Example.com " << QStringList{"example.com", "Example.com"} << ""
                                     << "";
    // A duplicate is treated as a success from the user's side: the field is cleared and no toast
    // appears, though the list stays as it was.
    QTest::newRow("already listed") << "example.com" << QStringList{"example.com"} << ""
                                    << "";
    QTest::newRow("range") << "2001:db8::/32" << QStringList{"example.com", "2001:db8::/32"} << ""
                           << "";
    // Refused text stays in the field so that it can be corrected, and the toast gives the reason.
    QTest::newRow("no dot") << "example" << QStringList{"example.com"} << "example" << refused;
    QTest::newRow("prefix beyond IPv4")
        << "1.2.3.4/33" << QStringList{"example.com"} << "1.2.3.4/33" << refused;
    // Blank input is not stored either, but it raises no toast, and the field keeps its spaces.
    QTest::newRow("blank") << "  " << QStringList{"example.com"} << "  "
                           << "";
}

void TestSplitPages::siteAdd()
{
    QFETCH(QString, typed);
    // Stored before the page is built, because the page fills its rows from the store in its
    // constructor.
    SiteSplitStore::writeSites({QStringLiteral("example.com")});
    SiteSplitPage page(rig->ports);
    QSignalSpy changed(&page, &SiteSplitPage::splitStateChanged);
    page.field()->setText(typed);
    page.addButton()->click();
    QTEST(SiteSplitStore::sites(), "stored");
    QTEST(page.field()->text(), "fieldAfter");
    QFETCH(QString, toast);
    QCOMPARE(rig->toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    QCOMPARE(PageTest::rowTitles(page.listLayout()), SiteSplitStore::sites());
    // An empty field marks accepted input. The signal is therefore expected once for the new sites
    // and also for the duplicate, and not at all for refused or blank text.
    QCOMPARE(changed.size(), page.field()->text().isEmpty() ? 1 : 0);
}

void TestSplitPages::siteModesKeepTheirLists()
{
    SiteSplitPage page(rig->ports);
    page.field()->setText(QStringLiteral("direct.example"));
    page.addButton()->click();
    page.viaVpnCell()->click();
    QCOMPARE(QSettings().value(QStringLiteral("splitSitesMode")).toInt(), 2);
    QCOMPARE(page.description()->text(), SiteSplitStore::description(2));
    // The mode-2 list has not been written yet, so the rows must disappear while direct.example
    // stays in the store for the way back.
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList());
    page.field()->setText(QStringLiteral("vpn.example"));
    page.addButton()->click();
    page.directCell()->click();
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList{"direct.example"});
    QCOMPARE(QSettings().value(QStringLiteral("splitSitesVpn")).toStringList(), QStringList{"vpn.example"});
    // A mode outside 1 and 2 reads the direct list and the direct description.
    QSettings().setValue(QStringLiteral("splitSitesMode"), 3);
    // The mode was changed behind the page's back, so the page shows it only after refresh() has
    // read the store again.
    page.refresh();
    QCOMPARE(page.description()->text(), SiteSplitStore::description(1));
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList{"direct.example"});
}

void TestSplitPages::siteLegacyListGoesWithTheFirstChange()
{
    QSettings().setValue(QStringLiteral("splitSites"), QStringList{"old.example"});
    const QStringList keys = SettingsTest::storedKeys();
    SiteSplitPage page(rig->ports);
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList{"old.example"});
    // Building the page shows the older list but must not migrate it; the keys change with the
    // first add below.
    QCOMPARE(SettingsTest::storedKeys(), keys);
    page.field()->setText(QStringLiteral("new.example"));
    page.addButton()->click();
    QVERIFY(!QSettings().contains(QStringLiteral("splitSites")));
    QCOMPARE(QSettings().value(QStringLiteral("splitSitesDirect")).toStringList(),
             (QStringList{"old.example", "new.example"}));
}

void TestSplitPages::siteRemoveAsksFirst()
{
    SiteSplitStore::writeSites({QStringLiteral("a.example"), QStringLiteral("b.example")});
    SiteSplitPage page(rig->ports);
    QSignalSpy changed(&page, &SiteSplitPage::splitStateChanged);
    // Row 0 is a.example. The same pointer is clicked again after Cancel, so cancelling must not
    // rebuild the rows, or it would point to a deleted widget.
    QFrame* row = qobject_cast<QFrame*>(page.listLayout()->itemAt(0)->widget());
    QVERIFY(rig->rec.click(row));
    QVERIFY(rig->sheets->sheetCard);
    rig->sheetButton(QStringLiteral("Cancel"))->click();
    QCOMPARE(SiteSplitStore::sites().size(), 2);
    QVERIFY(rig->rec.click(row));
    rig->sheetButton(QStringLiteral("Continue"))->click();
    QCOMPARE(SiteSplitStore::sites(), QStringList{"b.example"});
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList{"b.example"});
    // One signal for two clicks: the cancelled question reports no change.
    QCOMPARE(changed.size(), 1);
}

void TestSplitPages::siteMenuIsAnchored()
{
    SiteSplitPage page(rig->ports);
    // The page has to sit in the rig's window, since the menu's place is worked out in that
    // window's coordinates.
    rig->place(&page);
    page.moreButton()->click();
    QFrame* overlay = rig->sheets->sheetOverlay;
    // The menu is drawn on the overlay without a sheet card, unlike the confirmation question,
    // which has one.
    QVERIFY(overlay && !rig->sheets->sheetCard);
    QStringList texts;
    for (QPushButton* button : overlay->findChildren<QPushButton*>())
        texts << button->findChild<QLabel*>()->text();
    QStringList expected;
    for (const ListMenuItem& item : ListMenu::sites().items)
        expected << item.text;
    QCOMPARE(texts, expected);
    // Above and to the left of the more button, the window's edges kept.
    const QRect card = anchorMenuGeometry(page.moreButton(), 300, 230);
    // The top right corner of the button, in window coordinates, is the point the menu hangs from.
    const QPoint corner =
        page.moreButton()->mapTo(rig->rec.window.get(), QPoint(page.moreButton()->width(), 0));
    // 238 is the menu's height of 230 plus a gap of 8, and 16 is the smallest distance from the
    // window's left and top edges. For a corner at (340, 200) the menu goes to x = 40, and to y =
    // 16 because 200 - 238 is negative.
    QCOMPARE(card, QRect(qMax(16, corner.x() - 300), qMax(16, corner.y() - 238), 300, 230));
    bool placed = false;
    // The rectangle above comes from calling the geometry function directly. This loop checks that
    // a widget in the open overlay really has it.
    for (QWidget* child : overlay->findChildren<QWidget*>())
        placed = placed || child->geometry() == card;
    QVERIFY(placed);
}

void TestSplitPages::siteImportExportRoundTrip()
{
    SiteSplitStore::writeSites({QStringLiteral("one.example.com"), QStringLiteral("two.example.com")});
    SiteSplitPage page(rig->ports);
    rig->place(&page);
    QSignalSpy changed(&page, &SiteSplitPage::splitStateChanged);
    const QString file = root.filePath(QStringLiteral("sites.json"));
    // The answer must be in place before the click, because the export asks for a path and writes
    // the file while the click is handled.
    rig->saveAnswer = file;
    page.openSitesMenu();
    rig->sheetButton(ListMenu::sites().items.at(2).text)->click();
    // This is the path the dialog proposes. The file itself goes to the path given as the answer,
    // which is where it is read back from.
    QCOMPARE(rig->dialogs.last().path, QStringLiteral("/home/user/Documents/orvo_sites.json"));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), ListFile::encode({"one.example.com", "two.example.com"}));
    // Cleared after the question, then added back from the file.
    page.openSitesMenu();
    rig->sheetButton(ListMenu::sites().items.at(3).text)->click();
    // Clearing puts up a question of its own after the menu item, so the list is still there until
    // Continue is clicked.
    rig->sheetButton(QStringLiteral("Continue"))->click();
    QCOMPARE(SiteSplitStore::sites(), QStringList());
    rig->openAnswer = file;
    page.openSitesMenu();
    rig->sheetButton(ListMenu::sites().items.at(0).text)->click();
    QCOMPARE(SiteSplitStore::sites(), (QStringList{"one.example.com", "two.example.com"}));
    QCOMPARE(PageTest::rowTitles(page.listLayout()), SiteSplitStore::sites());
    // Clearing and importing count as changes, exporting does not.
    QCOMPARE(changed.size(), 2);
    QVERIFY(rig->toasts.isEmpty());
    // In place of the list, a mixed file keeps what the service routes and says what it left out.
    rig->openAnswer = SettingsTest::dataFile("sites-mixed.json");
    // With true the file replaces the list. The mixed file has entries that cannot be used, and
    // the page reports them in a single toast that is not an error.
    page.importSites(true);
    QCOMPARE(SiteSplitStore::sites(),
             (QStringList{"one.example.com", "two.example.com", "198.51.100.0/24", "2001:db8::/48"}));
    QCOMPARE(rig->toasts.size(), 1);
    QVERIFY(!rig->toasts.first().error);
    // Not an array: nothing changes, an error says why.
    const QString object = root.filePath(QStringLiteral("object.json"));
    QFile objectFile(object);
    QVERIFY(objectFile.open(QIODevice::WriteOnly));
    objectFile.write("{\"sites\": [\"x.example\"]}");
    objectFile.close();
    rig->openAnswer = object;
    page.importSites(false);
    // The four sites from the mixed file are still there: a file that is not an array is rejected
    // before the list is touched.
    QCOMPARE(SiteSplitStore::sites().size(), 4);
    QCOMPARE(rig->toasts.last().text, SiteListRules::notArrayText());
    QVERIFY(rig->toasts.last().error);
    QCOMPARE(rig->toasts.last().ms, 5000);
    // An export that cannot be written says so.
    rig->saveAnswer = root.filePath(QStringLiteral("no/such/folder/sites.json"));
    // The folder does not exist and the export does not create it, so writing fails and the page
    // has to tell the user.
    page.exportSites();
    QCOMPARE(rig->toasts.last().text, PageParts::saveFailedText());
    QVERIFY(rig->toasts.last().error);
}

void TestSplitPages::siteSwitchReachesTheProfile()
{
    SiteSplitStore::writeSites({QStringLiteral("one.example.com")});
    SiteSplitPage page(rig->ports);
    QSignalSpy changed(&page, &SiteSplitPage::splitStateChanged);
    const QJsonObject before = SettingsTest::merged();
    // While the switch is off the profile carries mode 0, yet the list travels with it.
    QCOMPARE(before.value("splitTunnelSitesMode").toInt(), 0);
    QCOMPARE(SettingsTest::texts(before.value("splitTunnelSites")), QStringList{"one.example.com"});
    page.enableToggle()->setChecked(true);
    QCOMPARE(changed.size(), 1);
    page.viaVpnCell()->click();
    page.field()->setText(QStringLiteral("vpn.example"));
    page.addButton()->click();
    const QJsonObject after = SettingsTest::merged();
    QCOMPARE(after.value("splitTunnelSitesMode").toInt(), 2);
    // The list sent is that of the selected mode, so one.example.com, stored for the direct mode,
    // is absent.
    QCOMPARE(SettingsTest::texts(after.value("splitTunnelSites")), QStringList{"vpn.example"});
    // A refresh shows the stored switch without storing it again.
    QSettings().setValue(QStringLiteral("splitSitesEnabled"), false);
    // Counted just before the refresh. Setting the toggle from the store must not run the same
    // path as a user's change, or refresh() would write the setting back and report a change.
    const int count = changed.size();
    page.refresh();
    QVERIFY(!page.enableToggle()->isChecked());
    QCOMPARE(changed.size(), count);
}

void TestSplitPages::lockWhileConnected()
{
    // Declared before the page that holds a pointer to it, so it is destroyed after the page.
    OrvoSettings::AppSplitSettings split;
    SiteSplitPage sites(rig->ports);
    AppSplitPage apps(rig->ports, &split);
    // The counts pin the set of controls that are locked. A control added to or taken out of
    // either page's list needs its number changed here.
    QCOMPARE(sites.lockList().size(), 7);
    QCOMPARE(apps.lockList().size(), 6);
    rig->up = true;
    // splitLocked() does more than answer: it also disables and dims the listed controls, and
    // raises the toast when the connection is up.
    QVERIFY(PageParts::splitLocked(rig->ports, sites.lockList()));
    QVERIFY(PageParts::splitLocked(rig->ports, apps.lockList()));
    for (const auto& list : {sites.lockList(), apps.lockList()}) {
        for (QWidget* control : list) {
            QVERIFY(control && !control->isEnabled());
            QCOMPARE(PageTest::shownOpacity(control), 0.4);
        }
    }
    // Inside the locked field the add button is locked with it; the notice is not dimmed.
    QVERIFY(!sites.addButton()->isEnabled());
    QCOMPARE(PageTest::shownOpacity(apps.notice()), 1.0);
    // Two calls while connected give two toasts, one per page.
    QCOMPARE(rig->toastTexts(), (QStringList{SplitStatus::lockedText(), SplitStatus::lockedText()}));
    rig->up = false;
    // The same call undoes the lock once the connection is down, restoring state and opacity
    // without a further toast.
    QVERIFY(!PageParts::splitLocked(rig->ports, sites.lockList()));
    QVERIFY(sites.addButton()->isEnabled());
    for (QWidget* control : sites.lockList())
        QCOMPARE(PageTest::shownOpacity(control), 1.0);
    QCOMPARE(rig->toasts.size(), 2);
}

// ---- applications ------------------------------------------------------------------------

void TestSplitPages::appAddsExecutablesOnly()
{
    OrvoSettings::AppSplitSettings split;
    AppSplitPage page(rig->ports, &split);
    QSignalSpy changed(&page, &AppSplitPage::splitStateChanged);
    const QString tool = executable(QStringLiteral("Tool"), true);
    const QString notes = executable(QStringLiteral("notes.txt"), false);
    // The duplicate is dropped silently and the file without execute permission is refused by
    // name, so three picked paths give one stored application and one toast.
    rig->executablesAnswer = {tool, tool, notes};
    page.addButton()->click();
    QCOMPARE(rig->dialogs.last().title, AppSplitRules::pickerTitle());
    // The change must reach both the caller's struct and the stored setting, which is checked
    // next.
    QCOMPARE(split.apps, QStringList{tool});
    QCOMPARE(QSettings().value(QStringLiteral("splitApps")).toStringList(), QStringList{tool});
    // A list change stores only the list.
    QVERIFY(!QSettings().contains(QStringLiteral("splitAppsEnabled")));
    QCOMPARE(rig->toastTexts(), QStringList{AppSplitRules::refusedText(notes)});
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList{tool});
    // The signal comes once for the whole selection, not once per file.
    QCOMPARE(changed.size(), 1);
    // Cancelling the picker changes nothing.
    rig->executablesAnswer.clear();
    page.addButton()->click();
    QCOMPARE(changed.size(), 1);
    page.confirmRemoveApp(tool);
    rig->sheetButton(QStringLiteral("Continue"))->click();
    QCOMPARE(split.apps, QStringList());
    QCOMPARE(QSettings().value(QStringLiteral("splitApps")).toStringList(), QStringList());
}

void TestSplitPages::appSearchFilters()
{
    OrvoSettings::AppSplitSettings split{true, 1, {"/usr/bin/Firefox", "/opt/tools/curl"}};
    AppSplitPage page(rig->ports, &split);
    // The search text is trimmed and letter case is ignored, so "  firefox " finds
    // /usr/bin/Firefox.
    page.searchField()->setText(QStringLiteral("  firefox "));
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList{"/usr/bin/Firefox"});
    page.searchField()->setText(QStringLiteral("nothing here"));
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList());
    // Filtering hides rows and leaves the list itself alone; clearing the field brings both
    // entries back.
    QCOMPARE(split.apps.size(), 2);
    page.searchField()->clear();
    QCOMPARE(PageTest::rowTitles(page.listLayout()), split.apps);
}

void TestSplitPages::appSwitchAndModeStoreAllThree()
{
    OrvoSettings::AppSplitSettings split{false, 1, {"/usr/bin/curl"}};
    AppSplitPage page(rig->ports, &split);
    // The notice depends on whether the platform component is available, so the expected text is
    // asked for in the same way and the test holds in both cases.
    QCOMPARE(page.notice()->text(), AppSplitRules::notice(OrvoPlatform::SplitTunnelComponent::available()));
    QCOMPARE(page.description()->text(), AppSplitRules::description(1));
    page.enableToggle()->setChecked(true);
    page.viaVpnCell()->click();
    QVERIFY(split.enabled);
    QCOMPARE(split.mode, 2);
    QCOMPARE(page.description()->text(), AppSplitRules::description(2));
    QSettings settings;
    // Nothing was stored at the start and the list was not edited, yet splitApps is present below:
    // changing the switch or the mode writes all three settings, unlike a list change.
    QCOMPARE(settings.value(QStringLiteral("splitAppsEnabled")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("splitAppsMode")).toInt(), 2);
    QCOMPARE(settings.value(QStringLiteral("splitApps")).toStringList(), split.apps);
    const QJsonObject profile = SettingsTest::merged({}, split);
    QCOMPARE(profile.value("splitTunnelMode").toInt(), 2);
    QCOMPARE(SettingsTest::texts(profile.value("splitTunnelApps")), split.apps);
}

// ---- status line and sheet -------------------------------------------------------------------

void TestSplitPages::statusLine_data()
{
    QTest::addColumn<bool>("sites");
    QTest::addColumn<bool>("geo");
    QTest::addColumn<bool>("apps");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("text");
    // Any one of the three switches is enough for "on". The application switch counts even when no
    // application is listed.
    QTest::newRow("all off") << false << false << false << false << "Split tunneling off";
    QTest::newRow("geo only") << false << true << false << false << "Split tunneling on";
    QTest::newRow("apps, empty list") << false << false << true << false << "Split tunneling on";
    QTest::newRow("sites, Russian") << true << false << false << true << "Раздельное туннелирование включено";
}

void TestSplitPages::statusLine()
{
    QFETCH(bool, sites);
    QFETCH(bool, geo);
    QFETCH(bool, apps);
    QFETCH(bool, russian);
    QFETCH(QString, text);
    QSettings settings;
    // The site and geo switches are read from the store, while the application switch is passed to
    // showStatus().
    settings.setValue(QStringLiteral("splitSitesEnabled"), sites);
    settings.setValue(QStringLiteral("geoRoutingEnabled"), geo);
    uiRussian = russian ? 1 : 0;
    SplitStatusPill pill;
    pill.showStatus(apps);
    const QFontMetrics metrics(refFont(13, 500, 0));
    // The label is cut to 260 px, so the expected text is cut with the same font. A longer
    // translation then still matches, whatever its width.
    QCOMPARE(pill.statusLabel()->text(), metrics.elidedText(text, Qt::ElideRight, 260));
    QVERIFY(metrics.horizontalAdvance(pill.statusLabel()->text()) <= 260);
    // The language is a global that other tests read as well, so it is set back to English here.
    uiRussian = 0;
    // Before the home page has its label there is nothing to update.
    showSplitStatus(nullptr, apps);
}

void TestSplitPages::sheetRowsOpenTheirPages()
{
    // Geo routing turns the home page's status line on, but it must not make the site row in the
    // sheet read as enabled.
    QSettings().setValue(QStringLiteral("geoRoutingEnabled"), true);
    int sites = 0;
    int apps = 0;
    // The second argument is the state of the application switch. The two callbacks count how
    // often each row opens its page.
    SplitSheet::Rows rows = SplitSheet::open(
        rig->ports, false, [&] { ++sites; }, [&] { ++apps; });
    QVERIFY(rig->sheets->sheetCard);
    for (QFrame* row : {rows.sites, rows.apps}) {
        QStringList texts;
        for (QLabel* label : row->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains(SplitStatus::enabledText(false)), qPrintable(texts.join('|')));
    }
    QVERIFY(rig->rec.click(rows.sites));
    QCOMPARE(sites, 1);
    // Choosing a row also closes the sheet, so the page that opens is not covered by the overlay.
    QVERIFY(!rig->sheets->sheetOverlay);
    // The rows of the first sheet went away with it, so both pointers are replaced before they are
    // used again.
    rows = SplitSheet::open(
        rig->ports, true, [&] { ++sites; }, [&] { ++apps; });
    bool appsOn = false;
    for (QLabel* label : rows.apps->findChildren<QLabel*>())
        appsOn = appsOn || label->text() == SplitStatus::enabledText(true);
    QVERIFY(appsOn);
    QVERIFY(rig->rec.click(rows.apps));
    QCOMPARE(apps, 1);
}

// Each list page keeps its add button over its field's right end: 40 % of
// the field, at least 83 px, as tall as the field.
void TestSplitPages::addButtonsFollowTheirFields_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("button");
    for (const char* page : {"sites", "apps", "dns exceptions"}) {
        // For 300 px, 40 % is 120, which puts the button at 300 - 120 = 180. For 150 px it would
        // be 60, so the minimum of 83 applies and the button starts at 150 - 83 = 67.
        QTest::addRow("%s, 300 px field", page) << QString::fromLatin1(page) << 300 << QRect(180, 0, 120, 56);
        QTest::addRow("%s, 150 px field", page) << QString::fromLatin1(page) << 150 << QRect(67, 0, 83, 56);
    }
}

void TestSplitPages::addButtonsFollowTheirFields()
{
    QFETCH(QString, page);
    QFETCH(int, width);
    OrvoSettings::AppSplitSettings split;
    QWidget* built = nullptr;
    QLineEdit* field = nullptr;
    QWidget* add = nullptr;
    if (page == QLatin1String("sites")) {
        auto* sites = new SiteSplitPage(rig->ports);
        // The tuple brings the three page types down to common base pointers, so the checks below
        // are written once for all pages.
        std::tie(built, field, add) = std::tuple(sites, sites->field(), sites->addButton());
    } else if (page == QLatin1String("apps")) {
        auto* apps = new AppSplitPage(rig->ports, &split);
        std::tie(built, field, add) = std::tuple(apps, apps->searchField(), apps->addButton());
    } else {
        auto* exceptions = new DnsExceptionsPage(rig->ports);
        std::tie(built, field, add) = std::tuple(exceptions, exceptions->field(), exceptions->addButton());
    }
    rig->place(built);
    // Laid out with its page first, then resized alone.
    QTRY_VERIFY(field->width() > 0);
    // The conversion to int drops the fraction: a field of 333 px gives 133.2, so a button of 133
    // px.
    const int laidOut = std::max(83, int(field->width() * 0.4));
    QCOMPARE(add->geometry(), QRect(field->width() - laidOut, 0, laidOut, field->height()));
    // The page keeps its size here, so the button has to react to the field's own resize and not
    // just to the page's layout.
    field->resize(width, field->height());
    QTEST(add->geometry(), "button");
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestSplitPages)
#include "test-split-pages.moc"
