// The preference pages inside the real main window: navigation from every
// row and back, the locks that follow the tunnel, the merge of what the pages
// store, the news badge, restarts (captured) and the reset; and screenshots
// of every page in both themes.
#include "gui/app/mainwindow.h"
#include "gui/base/process-state.h"
#include "gui/base/theme-palette.h"
#include "gui/connection/connection-controller.h"
#include "gui/connection/connection-section.h"
#include "gui/profiles/server-store.h"
#include "gui/settings/application-prefs.h"
#include "gui/settings/dns-exceptions.h"
#include "gui/settings/kill-switch-setting.h"
#include "gui/settings/list-file.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/about-page.h"
#include "gui/settings/pages/app-split-page.h"
#include "gui/settings/pages/application-page.h"
#include "gui/settings/pages/connection-hub-page.h"
#include "gui/settings/pages/dns-page.h"
#include "gui/settings/pages/kill-switch-page.h"
#include "gui/settings/pages/language-page.h"
#include "gui/settings/pages/settings-menu-page.h"
#include "gui/settings/pages/site-split-page.h"
#include "gui/settings/pages/split-status-pill.h"
#include "gui/settings/pages/theme-page.h"
#include "gui/settings/settings-section.h"
#include "gui/settings/site-split-store.h"
#include "gui/settings/split-status.h"
#include "gui/shell/interface-startup.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/sheet-card.h"
#include "gui/widgets/toggle.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/settings/settings-store.h"
#include "tests/gui/support/window-probes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using WindowFixture::send;

using WindowProbes::click;
using WindowProbes::finishAnimations;
using WindowProbes::toastLabelTexts;

namespace {

// ORVO_SCREENSHOT_DIR has to expand to a string literal, since QStringLiteral builds its data at
// compile time. screenshots() creates the directory before it writes there.
const QString kShots = QStringLiteral(ORVO_SCREENSHOT_DIR);

// The back arrow of a page's 56 px header.
QToolButton* backArrow(QWidget* page)
{
    for (QToolButton* button : page->findChildren<QToolButton*>()) {
        // The arrow is found by geometry alone, so the page must already be laid out. The x limit
        // leaves out a button of the same size further right in the header.
        if (button->size() == QSize(48, 48) && button->parentWidget()->height() == 56 && button->x() < 20)
            return button;
    }
    // Null is an ordinary answer here: rowsOpenTheirPagesAndBackReturns() then goes back through
    // the window instead.
    return nullptr;
}

// The frame below `root` holding a label that reads `text`.
QFrame* frameWithLabel(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() != text) continue;
        // The climb starts at the parent because QLabel is itself a QFrame and would otherwise be
        // its own match. It stops short of `root`, so `root` is not returned; a label with no
        // frame in between is passed over for the next one with the same text.
        for (QWidget* up = label->parentWidget(); up && up != root; up = up->parentWidget()) {
            if (auto* frame = qobject_cast<QFrame*>(up)) return frame;
        }
    }
    return nullptr;
}

// Sets the theme flag, the palette pointer and the application style sheet together. The sheet is
// built from *activePalette, so the pointer has to be switched first.
void useTheme(bool light)
{
    lightTheme = light;
    activePalette = light ? &kLightPalette : &kDarkPalette;
    qApp->setStyleSheet(applicationStyleSheet(*activePalette));
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no window is
// carried from one to the next. A test that needs stored settings at construction writes them
// before it calls makeWindow().
class TestSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsOpenTheirPagesAndBackReturns_data();
    void rowsOpenTheirPagesAndBackReturns();
    void simpleModeHubHasTwoRows();
    void killSwitchFollowsTheTunnel();
    void splitOpenersLockWhileConnected();
    void homeStatusLineFollowsThePages();
    void dnsSaveReachesTheProfile();
    void siteMenuThroughTheWindow();
    void newsBadge();
    void aboutAndLoggingRowReachTheShell();
    void languageAndThemeRestart();
    void resetEmptiesTheStore();
    void screenshots();

private:
    void makeWindow(bool simpleMode = false);
    // The index in the stack is the page number used throughout these tests, so it can be compared
    // directly with what was passed to show().
    int current() const { return window->pages->currentIndex(); }
    void show(int page);
    // Declared before the window, so that on destruction the window goes first and the temporary
    // directory is still there while it closes.
    QTemporaryDir root;
    std::unique_ptr<MainWindow> window;
    struct Restart
    {
        QStringList arguments;
        int delayMs = 0;
    };
    // Filled by the restart port that makeWindow() installs and emptied by init(), so the sizes
    // checked in a test count from that test's start.
    QList<Restart> restarts;
};

void TestSettingsWindow::initTestCase()
{
    // If the directory could not be created, this fails initTestCase() and Qt Test runs none of
    // the test functions.
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
}

void TestSettingsWindow::init()
{
    WindowFixture::reset();
    // With the file gone beforehand, the one that newsBadge() finds must have been written during
    // makeWindow().
    QFile::remove(NewsFeed::defaultFilePath());
    restarts.clear();
}

void TestSettingsWindow::cleanup()
{
    // cleanup() runs even after a check has failed halfway, so a light pass of screenshots() that
    // stops early still gives the dark theme back. The window goes first and need not be restyled.
    window.reset();
    useTheme(false);
}

void TestSettingsWindow::makeWindow(bool simpleMode)
{
    // Stored before the window is constructed, and stored for false as well, so the mode does not
    // depend on a default.
    QSettings().setValue(QStringLiteral("simpleMode"), simpleMode);
    window = std::make_unique<MainWindow>();
    WindowFixture::buildPages(window.get());
    // The replaced port records the arguments and the delay and returns. The test process lives
    // on, which lets a test cause several restarts in one window and look at each.
    window->settingsSection->preferencePorts.restart = [this](const QStringList& arguments, int delay) {
        restarts.append({arguments, delay});
    };
    // backArrow() and the card search in siteMenuThroughTheWindow() go by widget sizes, which are
    // dependable only once the window is shown and its layout events have been handled.
    window->show();
    QApplication::processEvents();
}

void TestSettingsWindow::show(int page)
{
    window->showPage(page, true);
    // Navigation is settled before the events are run, so that callers check current() and click
    // rows on a page at rest.
    window->settleNavigation();
    QApplication::processEvents();
}

// ---- navigation ---------------------------------------------------------------------

void TestSettingsWindow::rowsOpenTheirPagesAndBackReturns_data()
{
    // `from` and `to` are page numbers, and `id` names a row on the `from` page. Page 14 is listed
    // from both 3 and 9, which shows that going back returns to the page that opened it and not to
    // one fixed parent.
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("to");
    const struct
    {
        int from;
        const char* id;
        int to;
    } rows[] = {{3, "servers", 4},    {3, "connection", 5}, {3, "application", 9}, {3, "backup", 10},
                {3, "news", 26},      {3, "language", 14},  {3, "about", 11},      {5, "dns", 6},
                {5, "siteSplit", 7},  {5, "geo", 32},       {5, "health", 33},     {5, "appSplit", 20},
                {5, "killSwitch", 8}, {9, "language", 14},  {9, "theme", 28},      {9, "logging", 24}};
    for (const auto& row : rows)
        QTest::addRow("%d %s", row.from, row.id) << row.from << QString::fromLatin1(row.id) << row.to;
    // Added apart from the table because the kill switch page hands out this row through
    // exceptionsRow(). The id is not used for a lookup here.
    QTest::addRow("8 exceptions") << 8 << QStringLiteral("exceptions") << 23;
}

void TestSettingsWindow::rowsOpenTheirPagesAndBackReturns()
{
    QFETCH(int, from);
    QFETCH(QString, id);
    QFETCH(int, to);
    makeWindow();
    show(from);
    // Stays null when no branch below fits `from`, so a new data row with another starting page
    // stops at the QVERIFY until it gets its own branch.
    QFrame* row = nullptr;
    if (from == 3) row = window->settingsSection->settingsMenuPage->row(id);
    if (from == 5) row = window->settingsSection->connectionHubPage->row(id);
    if (from == 9) row = window->settingsSection->applicationPage->row(id);
    if (from == 8) row = window->settingsSection->killSwitchPage->exceptionsRow();
    QVERIFY(row);
    click(row);
    window->settleNavigation();
    QCOMPARE(current(), to);
    // Back through the page's own arrow where it has one (placeholders have none).
    if (QToolButton* back = backArrow(window->pages->currentWidget()))
        back->click();
    else
        window->goBack();
    window->settleNavigation();
    QCOMPARE(current(), from);
}

void TestSettingsWindow::simpleModeHubHasTwoRows()
{
    makeWindow(true);
    // The comparison covers order as well as content, so split, geo or health rows that the full
    // hub offers would fail it.
    QCOMPARE(window->settingsSection->connectionHubPage->rowIds(),
             (QStringList{"dnsOverrideEnabled", "killSwitch"}));
}

// ---- locks ------------------------------------------------------------------------------

void TestSettingsWindow::killSwitchFollowsTheTunnel()
{
    // Written before the window is built, so the toggle has to come up checked from the stored
    // value and not from a click.
    QSettings().setValue(QStringLiteral("killSwitchEnabled"), true);
    makeWindow();
    Toggle* toggle = window->settingsSection->killSwitchPage->killSwitchToggle();
    QVERIFY(toggle->isChecked() && toggle->isEnabled());
    // A connected status locks the switch at once, on whatever page.
    window->state->setTunnelConnected(true);
    QVERIFY(!toggle->isEnabled());
    show(8);
    QVERIFY(toggle->isChecked() && !toggle->isEnabled());
    // First the way a user would try it: a click on the locked row must leave the switch on.
    click(window->settingsSection->killSwitchPage->killSwitchRow());
    QVERIFY(toggle->isChecked());
    // A change that still gets through is undone, and the toast says why.
    toggle->setChecked(false);
    // Disabling a widget holds off input but not calls from code, which is how setChecked(false)
    // gets through. The undo has to reach the toggle, the stored key and the merged profile, so
    // each is read on its own.
    QVERIFY(toggle->isChecked());
    QVERIFY(QSettings().value(QStringLiteral("killSwitchEnabled")).toBool());
    // The whole list is compared, so a second toast on screen would fail as well.
    QCOMPARE(toastLabelTexts(window.get()), QStringList{KillSwitchSetting::lockedText()});
    QVERIFY(SettingsTest::merged().value("killSwitchEnabled").toBool());
    window->state->setTunnelConnected(false);
    QVERIFY(toggle->isEnabled());
    // The same click that did nothing while connected now turns the switch off, so the lock alone
    // was holding it.
    click(window->settingsSection->killSwitchPage->killSwitchRow());
    QVERIFY(!toggle->isChecked());
    QVERIFY(!SettingsTest::merged().value("killSwitchEnabled").toBool());
}

void TestSettingsWindow::splitOpenersLockWhileConnected()
{
    makeWindow();
    show(5);
    window->state->setTunnelConnected(true);
    click(window->settingsSection->connectionHubPage->row(QStringLiteral("siteSplit")));
    window->settleNavigation();
    // The lock does not stop navigation. The page still opens, with the controls in lockList()
    // disabled and a toast that gives the reason.
    QCOMPARE(current(), 7);
    for (QWidget* control : window->settingsSection->siteSplitPage->lockList())
        QVERIFY(!control->isEnabled());
    QCOMPARE(toastLabelTexts(window.get()), QStringList{SplitStatus::lockedText()});
    window->goBack();
    window->state->setTunnelConnected(false);
    // The split sheet opens the page the same way; the row closes the sheet first.
    window->settingsSection->showSplitDrawer();
    QVERIFY(window->sheets->sheetCard);
    click(frameWithLabel(window->sheets->sheetCard, SiteSplitStore::title()));
    window->settleNavigation();
    // The overlay must be gone as well as the page changed; otherwise the sheet would still lie
    // over page 7.
    QVERIFY(!window->sheets->sheetOverlay);
    QCOMPARE(current(), 7);
    for (QWidget* control : window->settingsSection->siteSplitPage->lockList()) {
        QVERIFY(control->isEnabled());
        // A control that takes input again could still be drawn through a leftover effect, so
        // being enabled is not enough to show that the lock was lifted.
        QVERIFY(!control->graphicsEffect());
    }
    window->settingsSection->showSplitDrawer();
    click(frameWithLabel(window->sheets->sheetCard, QStringLiteral("App-based split tunneling")));
    window->settleNavigation();
    QCOMPARE(current(), 20);
}

void TestSettingsWindow::homeStatusLineFollowsThePages()
{
    makeWindow();
    // What the home page does with the pill: keep its label as the status line.
    SplitStatusPill pill(window.get());
    window->settingsSection->splitStatusLabel = pill.statusLabel();
    // The label was attached after the window was built, so it is filled once by hand. The later
    // texts have to come from the page toggles alone.
    window->settingsSection->updateSplitStatus();
    QCOMPARE(pill.statusLabel()->text(), QStringLiteral("Split tunneling off"));
    window->settingsSection->openSplitSitesPage();
    window->settingsSection->siteSplitPage->enableToggle()->setChecked(true);
    QCOMPARE(pill.statusLabel()->text(), QStringLiteral("Split tunneling on"));
    // Site splitting goes off again before app splitting goes on, so the next "on" can only come
    // from the app page.
    window->settingsSection->siteSplitPage->enableToggle()->setChecked(false);
    window->settingsSection->openAppSplitPage();
    window->settingsSection->appSplitPage->enableToggle()->setChecked(true);
    QCOMPARE(pill.statusLabel()->text(), QStringLiteral("Split tunneling on"));
    // The page edits the split the connection controller sends, with no copy between.
    QVERIFY(window->connectionSection->connection->appSplit.enabled);
    QCOMPARE(SettingsTest::merged({}, window->connectionSection->connection->appSplit)
                 .value("splitTunnelMode")
                 .toInt(),
             1);
}

// ---- what the pages store ------------------------------------------------------------------

void TestSettingsWindow::dnsSaveReachesTheProfile()
{
    makeWindow();
    show(6);
    // Both addresses are typed with stray spaces, and the profile checked below must hold them
    // trimmed.
    window->settingsSection->dnsPage->primaryEdit()->setText(QStringLiteral(" 9.9.9.9 "));
    window->settingsSection->dnsPage->secondaryEdit()->setText(QStringLiteral("149.112.112.112 "));
    click(window->settingsSection->dnsPage->saveButton());
    QCOMPARE(toastLabelTexts(window.get()), QStringList{QStringLiteral("Settings saved")});
    // The base profile has a primary server but no secondary one, so this covers both replacing a
    // value and adding a missing one.
    QJsonObject profile = SettingsTest::merged({{"primaryDnsServer", "10.0.0.53"}});
    QCOMPARE(profile.value("primaryDnsServer").toString(), QStringLiteral("9.9.9.9"));
    QCOMPARE(profile.value("secondaryDnsServer").toString(), QStringLiteral("149.112.112.112"));
    // The hub's switch off: the profile keeps its own servers.
    show(5);
    click(window->settingsSection->connectionHubPage->row(QStringLiteral("dnsOverrideEnabled")));
    // The base profile is the same as before, so the return to its own server comes from the hub's
    // switch and not from different input.
    profile = SettingsTest::merged({{"primaryDnsServer", "10.0.0.53"}});
    QCOMPARE(profile.value("primaryDnsServer").toString(), QStringLiteral("10.0.0.53"));
}

void TestSettingsWindow::siteMenuThroughTheWindow()
{
    makeWindow();
    const QString file = root.filePath(QStringLiteral("window-sites.json"));
    // Both ports answer with the same path without opening a dialog, so what the menu saves is
    // what the import reads back.
    window->settingsSection->preferencePorts.saveFile = [file](const FileDialogSpec&) { return file; };
    window->settingsSection->preferencePorts.openFile = [file](const FileDialogSpec&) { return file; };
    window->settingsSection->openSplitSitesPage();
    SiteSplitPage* page = window->settingsSection->siteSplitPage;
    for (const char* site : {"one.example.com", "198.51.100.0/24"}) {
        page->field()->setText(QString::fromLatin1(site));
        click(page->addButton());
    }
    click(page->moreButton());
    QFrame* overlay = window->sheets->sheetOverlay;
    QVERIFY(overlay && !window->sheets->sheetCard);
    QWidget* card = nullptr;
    // Only direct children are looked at, so a nested widget that happened to have the same size
    // could not be taken for the card.
    for (QWidget* child : overlay->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->size() == QSize(300, 230)) card = child;
    }
    QVERIFY(card);
    // This is the button's top right corner in window coordinates, while the card's geometry is
    // relative to the overlay. The two can be compared only as long as the overlay starts at the
    // window's origin.
    const QPoint more = page->moreButton()->mapTo(window.get(), QPoint(page->moreButton()->width(), 0));
    // QRect::right() is x + width - 1, so a 300 px card at x 60 gives 359 and its edge is 360.
    // bottom() works the same way, which puts the card 8 px above the button.
    QCOMPARE(card->geometry().right() + 1, more.x());
    QCOMPARE(card->geometry().bottom() + 1, more.y() - 8);
    for (QPushButton* button : card->findChildren<QPushButton*>()) {
        // The caption is a child label, so the search reads that and not the button's own text.
        // Each button in the card therefore needs a label.
        if (button->findChild<QLabel*>()->text() == QLatin1String("Save site list")) button->click();
    }
    QVERIFY(!window->sheets->sheetOverlay);
    QJsonArray saved;
    QCOMPARE(ListFile::read(file, &saved), ListFile::Read::Ok);
    QCOMPARE(saved.size(), 2);
    // The store is emptied first, so the two sites can only come back from the file, and in the
    // order they were typed.
    SiteSplitStore::clearSites();
    page->importSites(false);
    QCOMPARE(SiteSplitStore::sites(), (QStringList{"one.example.com", "198.51.100.0/24"}));
    const QJsonObject profile = SettingsTest::merged();
    QCOMPARE(SettingsTest::texts(profile.value("splitTunnelSites")), SiteSplitStore::sites());
}

void TestSettingsWindow::newsBadge()
{
    makeWindow();
    QVERIFY(QFile::exists(NewsFeed::defaultFilePath()));
    show(3);
    QCOMPARE(window->settingsSection->newsBadgeLabel->text(), QStringLiteral("1 unread"));
    QVERIFY(window->settingsSection->hasUnreadNews());
    // Opening the page is enough to mark the news as read: no entry is clicked between the two
    // badge checks.
    show(26);
    window->goBack();
    QCOMPARE(current(), 3);
    QCOMPARE(window->settingsSection->newsBadgeLabel->text(), QStringLiteral("All read"));
    QVERIFY(!window->settingsSection->hasUnreadNews());
}

// The about page's update check is the log pages' one; the logging page's
// refresh rewrites the application page's Logging row.
void TestSettingsWindow::aboutAndLoggingRowReachTheShell()
{
    // The URL points at the local machine, so no outside network is needed. The test counts on
    // nothing answering there.
    QSettings().setValue(QStringLiteral("updateUrl"), QStringLiteral("http://127.0.0.1:9/update.json"));
    makeWindow();
    show(11);
    window->settingsSection->aboutPage->updatesButton()->click();
    // The toast is read straight after click() with no waiting, so the failed check has to be
    // reported before that call returns.
    QCOMPARE(toastLabelTexts(window.get()),
             QStringList{QStringLiteral("Update check failed — try again later")});
    show(9);
    QCOMPARE(window->settingsSection->loggingStatusLabel->text(), QStringLiteral("Disabled"));
    QSettings().setValue(QStringLiteral("loggingEnabled"), true);
    window->shellSection->refreshLoggingPage();
    QCOMPARE(window->settingsSection->loggingStatusLabel->text(), QStringLiteral("Enabled"));
}

// ---- restarts and the reset -----------------------------------------------------------------

void TestSettingsWindow::languageAndThemeRestart()
{
    makeWindow();
    show(14);
    QCOMPARE(window->settingsSection->languagePage->codes().mid(0, 2), (QStringList{"en", "ru"}));
    // An elevated interface (root here) starts its successor without the flag.
    const QStringList arguments = window->shellSection->isRunningAsAdmin()
                                      ? QStringList{"--successor"}
                                      : QStringList{"--no-admin-prompt", "--successor"};
    // rows() and codes() run in parallel: index 1 is "ru" in the codes, and clicking row 1 must
    // store "ru".
    click(window->settingsSection->languagePage->rows().at(1));
    QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), QStringLiteral("ru"));
    QCOMPARE(restarts.size(), 1);
    QCOMPARE(restarts.first().arguments, arguments);
    show(28);
    click(window->settingsSection->themePage->rows().at(0));
    // Choosing the first theme row leaves the count at 1. Choosing the second stores "light" and
    // brings it to 2.
    QCOMPARE(restarts.size(), 1);
    click(window->settingsSection->themePage->rows().at(1));
    QCOMPARE(QSettings().value(QStringLiteral("theme")).toString(), QStringLiteral("light"));
    QCOMPARE(restarts.size(), 2);
    QCOMPARE(restarts.last().arguments, arguments);
    // Simple mode restarts the same way.
    show(9);
    window->settingsSection->applicationPage->toggle(QStringLiteral("simpleMode"))->setChecked(true);
    QCOMPARE(restarts.size(), 3);
}

void TestSettingsWindow::resetEmptiesTheStore()
{
    makeWindow();
    // QFile::open() creates a missing file but not a missing directory.
    QDir().mkpath(ServerStore::serversDir());
    const QString current = ServerStore::serversDir() + QStringLiteral("/current.json");
    const QString other = ServerStore::serversDir() + QStringLiteral("/other.json");
    for (const QString& path : {current, other}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    // Only the followed profile is deleted by the reset. The second file, though it is in
    // serverList too, must still exist afterwards.
    window->catalog->follow(current);
    QSettings settings;
    settings.setValue(QStringLiteral("serverList"), QStringList{current, other});
    settings.setValue(QStringLiteral("healthBaseline/example"), 3);
    DnsExceptions::store({QStringLiteral("1.1.1.1")});
    // Other QSettings objects in this process see the values at once; sync() puts them in the file
    // as well.
    settings.sync();
    show(9);
    click(window->settingsSection->applicationPage->row(QStringLiteral("reset")));
    QCOMPARE(toastLabelTexts(window.get()), QStringList{ApplicationPrefs::resetQuestion()});
    // The first click only asks. Nothing may restart until the question is answered with Yes.
    QVERIFY(restarts.isEmpty());
    QFrame* yes = frameWithLabel(window.get(), QStringLiteral("Yes"));
    QVERIFY(yes);
    click(yes);
    // A single leftover key fails this, including one that a page or the window writes back while
    // the reset is under way.
    QCOMPARE(QSettings().allKeys(), QStringList());
    QVERIFY(!QFile::exists(current));
    QVERIFY(QFile::exists(other));
    QCOMPARE(restarts.size(), 1);
    // The arguments are fixed here, whether or not the interface runs elevated, unlike in
    // languageAndThemeRestart().
    QCOMPARE(restarts.first().arguments, (QStringList{"--no-admin-prompt", "--successor"}));
    QCOMPARE(restarts.first().delayMs, 600);
    QVERIFY(toastLabelTexts(window.get()).contains(ApplicationPrefs::resetDoneText()));
    QVERIFY(WindowFixture::bootLines().contains(QStringLiteral("ipc send: deactivate (reset)")));
    // The reset leaves this file alone, so the test removes it to keep it out of the tests that
    // follow.
    QFile::remove(other);
}

// ---- screenshots ------------------------------------------------------------------------------

void TestSettingsWindow::screenshots()
{
    QVERIFY(QDir().mkpath(kShots));
    const int shown[] = {3, 5, 6, 7, 8, 9, 11, 14, 20, 23, 26, 27, 28, 32};
    for (const bool light : {false, true}) {
        // init() runs once for the whole function, so the second theme's pass has to do the same
        // clearing itself.
        WindowFixture::reset();
        QFile::remove(NewsFeed::defaultFilePath());
        // The theme is set before makeWindow(), so the pages are built with the palette they are
        // photographed in.
        useTheme(light);
        QSettings settings;
        settings.setValue(QStringLiteral("splitSitesEnabled"), true);
        settings.setValue(QStringLiteral("splitSitesDirect"),
                          QStringList{"example.com", "198.51.100.0/24", "2001:db8::/48"});
        settings.setValue(QStringLiteral("splitApps"), QStringList{"/usr/bin/firefox", "/usr/bin/curl"});
        settings.setValue(QStringLiteral("splitAppsEnabled"), true);
        settings.setValue(QStringLiteral("killSwitchDnsExceptions"), QStringList{"1.1.1.1", "9.9.9.9"});
        makeWindow();
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        window->settingsSection->selectedNewsIndex = 0;
        for (const int page : shown) {
            if (page == 7)
                window->settingsSection->openSplitSitesPage();
            else if (page == 20)
                window->settingsSection->openAppSplitPage();
            else
                show(page);
            // show() has settled already, but pages 7 and 20 were opened through the section and
            // still need it before the grab.
            window->settleNavigation();
            QApplication::processEvents();
            // The page number is padded to two digits, so page 7 gives a name starting
            // "settings-07-" and the files sort in page order. The name and theme go in with one
            // arg() call, so a percent sign in the first cannot be taken for a placeholder.
            const QString name = QStringLiteral("settings-%1-%2-%3.png")
                                     .arg(page, 2, 10, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(OrvoUi::kPages[page].name), theme);
            QVERIFY(window->grab().toImage().save(QDir(kShots).filePath(name)));
        }
        // The sites menu, the split sheet and the kill switch locked.
        window->settingsSection->openSplitSitesPage();
        window->settleNavigation();
        click(window->settingsSection->siteSplitPage->moreButton());
        QApplication::processEvents();
        QVERIFY(window->grab().toImage().save(
            QDir(kShots).filePath(QStringLiteral("settings-sites-menu-%1.png").arg(theme))));
        window->sheets->closeSheet();
        window->showPage(0, false);
        window->settleNavigation();
        window->settingsSection->showSplitDrawer();
        // Without this the grab could catch the sheet partway through its opening animation.
        finishAnimations(window.get());
        QApplication::processEvents();
        QVERIFY(window->grab().toImage().save(
            QDir(kShots).filePath(QStringLiteral("settings-split-sheet-%1.png").arg(theme))));
        window->sheets->closeSheet();
        finishAnimations(window.get());
        // Connecting comes last because it locks controls that the earlier pictures show unlocked.
        window->state->setTunnelConnected(true);
        show(8);
        QVERIFY(window->grab().toImage().save(
            QDir(kShots).filePath(QStringLiteral("settings-08-kill-switch-locked-%1.png").arg(theme))));
        // Destroyed at the end of each pass, so no window is alive when the next one clears the
        // settings and switches the theme.
        window.reset();
    }
}

// The Q_OBJECT class is defined in this source file, so its moc output is included below, after
// the definition.
QTEST_MAIN(TestSettingsWindow)
#include "test-settings-window.moc"
