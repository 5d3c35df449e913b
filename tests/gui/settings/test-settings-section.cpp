// The settings section without the main window: a context and ports made by
// the test, so what it reaches of the other subsystems is only what it is given.
#include "gui/base/interface-state.h"
#include "gui/settings/pages/about-page.h"
#include "gui/settings/pages/kill-switch-page.h"
#include "gui/settings/pages/settings-menu-page.h"
#include "gui/settings/pages/site-split-page.h"
#include "gui/settings/settings-section.h"
#include "gui/settings/split-status.h"
#include "gui/widgets/paint-helpers.h"
#include "tests/gui/settings/page-rig.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QSet>
#include <QSettings>

#include <memory>

// Drives SettingsSection through its own methods and watches the other side of its ports: the
// lists and the counter below record what the section asked for, and split stands for the state
// that the connection owns.
class TestSettingsSection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageTableBuildsEveryPage();
    void splitPillFollowsTheConnectionsState();
    void storedApplicationSplitGoesToTheConnection();
    void killSwitchToggleIsRefusedWhileUp();
    void splitOpenerShowsAndLocks();
    void menuAndAboutReachTheirPorts();
    void loggingStatusWaitsForItsPage();

private:
    QTemporaryDir root;
    std::unique_ptr<PageRig> rig;
    std::unique_ptr<InterfaceState> state;
    std::unique_ptr<SettingsSection> section;
    // The section gets the address of this object through a port, so both sides work on the same
    // state and no copying is needed.
    OrvoSettings::AppSplitSettings split;
    QList<OrvoUi::PageId> shown;
    QList<bool> updateChecks;
    int quits = 0;
};

void TestSettingsSection::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
    PageTest::loadFonts();
}

// QtTest runs the tests on one object, so the plain members keep their values from test to test
// and have to be reset by hand, just like the rig and the section.
void TestSettingsSection::init()
{
    SettingsTest::emptyStore();
    rig = std::make_unique<PageRig>();
    state = std::make_unique<InterfaceState>();
    split = {};
    shown.clear();
    updateChecks.clear();
    quits = 0;
    SectionContext context;
    context.window = rig->rec.window.get();
    context.state = state.get();
    context.toolkit = &rig->rec.host;
    context.sheets = rig->sheets;
    // Only pushed pages are recorded, so finding a page in the list also proves that it was opened
    // with push.
    context.showPage = [this](OrvoUi::PageId page, bool push) {
        if (push) shown.append(page);
    };
    SettingsSection::Ports ports;
    ports.preferences = rig->ports;
    // Gives out a pointer, not a copy: what the section reads from the store lands straight in
    // split.
    ports.appSplitState = [this] { return &split; };
    ports.currentProfile = [] { return QJsonObject(); };
    ports.checkForUpdates = [this](bool silent) { updateChecks.append(silent); };
    ports.quit = [this] { ++quits; };
    section = std::make_unique<SettingsSection>(context, ports, nullptr);
}

void TestSettingsSection::cleanup()
{
    rig.reset(); // the pages first: they keep the section's ports
    section.reset();
}

// One entry per page, each built by the section and kept by it.
void TestSettingsSection::pageTableBuildsEveryPage()
{
    QSet<OrvoUi::PageId> ids;
    for (const PageEntry& entry : section->pages()) {
        QVERIFY(!ids.contains(entry.id));
        ids.insert(entry.id);
        QVERIFY(entry.build);
        // The builder returns a plain pointer, and the test takes ownership, so each page is gone
        // before the next one is built.
        std::unique_ptr<QWidget> page(entry.build());
        QVERIFY(page);
        // The hook is optional and is called while its page is still alive.
        if (entry.shown) entry.shown();
    }
    // Repeated ids have already failed above, so 14 is also the number of entries.
    QCOMPARE(ids.size(), 14);
    QVERIFY(ids.contains(OrvoUi::PageId::KillSwitchExceptions));
}

// The pill is the section's; its line shows the connection's split state.
void TestSettingsSection::splitPillFollowsTheConnectionsState()
{
    std::unique_ptr<QWidget> pill(section->makeSplitPill());
    QVERIFY(section->splitStatusLabel);
    QVERIFY(pill->isAncestorOf(section->splitStatusLabel));
    // The label shortens its text to a fixed width, so the expected text has to be shortened with
    // the same font or the comparison could fail on a long line.
    const QFontMetrics metrics(refFont(13, 500, 0));
    for (bool on : {false, true}) {
        // Changing the state doesn't update the label by itself; the call that follows does.
        split.enabled = on;
        section->updateSplitStatus();
        QCOMPARE(section->splitStatusLabel->text(),
                 metrics.elidedText(SplitStatus::statusText(on), Qt::ElideRight, SplitStatus::kStatusWidth));
    }
    section->showSplitDrawer();
    QVERIFY(rig->sheets->sheetCard);
    pill.reset();
    section->updateSplitStatus(); // the label went with the pill
}

void TestSettingsSection::storedApplicationSplitGoesToTheConnection()
{
    QSettings settings;
    settings.setValue(QStringLiteral("splitAppsEnabled"), true);
    settings.setValue(QStringLiteral("splitAppsMode"), 2);
    // The values written above are visible at once, because QSettings objects for the same store
    // share their data within a process.
    section->readAppSplitSettings();
    QVERIFY(split.enabled);
    QCOMPARE(split.mode, 2);
    // The same address, not just equal values: the section has to use the connection's own object.
    QCOMPARE(section->appSplitState(), &split);
}

// The bridge's operation flips the page's switch as a click would, and not
// while a tunnel is up.
void TestSettingsSection::killSwitchToggleIsRefusedWhileUp()
{
    section->toggleKillSwitch(); // before the page exists: nothing to flip
    rig->place(section->buildKillSwitchPage());
    Toggle* toggle = section->killSwitchPage->killSwitchToggle();
    const bool before = toggle->isChecked();
    section->toggleKillSwitch();
    QCOMPARE(toggle->isChecked(), !before);
    rig->up = true;
    // rig->up has to change first. The state change makes the page lock at once, and the page
    // reads the tunnel through the rig.
    state->setTunnelConnected(true); // the page locks at once
    QVERIFY(!toggle->isEnabled());
    section->toggleKillSwitch();
    // Still the value from the first toggle: the second was refused and left the switch alone.
    QCOMPARE(toggle->isChecked(), !before);
}

void TestSettingsSection::splitOpenerShowsAndLocks()
{
    // Built before the tunnel comes up, so the lock found below was set by opening the page, with
    // no refresh from the test.
    rig->place(section->buildSplitPage());
    rig->up = true;
    section->openSplitSitesPage();
    QCOMPARE(shown, QList<OrvoUi::PageId>{OrvoUi::PageId::SiteSplit});
    for (QWidget* control : section->siteSplitPage->lockList())
        QVERIFY(!control->isEnabled());
    QCOMPARE(rig->toastTexts(), QStringList{SplitStatus::lockedText()});
}

void TestSettingsSection::menuAndAboutReachTheirPorts()
{
    auto* menu = static_cast<SettingsMenuPage*>(section->buildSettingsMenu());
    std::unique_ptr<QWidget> menuOwner(menu);
    QVERIFY(section->newsBadgeLabel);
    // Emitted by hand in place of a click on the close row; the section has to pass it on to the
    // quit port.
    emit menu->closeRequested();
    QCOMPARE(quits, 1);
    std::unique_ptr<QWidget> about(section->buildAboutPage());
    section->aboutPage->updatesButton()->click();
    // False means not silent: a check started from the button has to report its result.
    QCOMPARE(updateChecks, QList<bool>{false});
}

void TestSettingsSection::loggingStatusWaitsForItsPage()
{
    section->showLoggingStatus(QStringLiteral("Enabled")); // no page yet
    // The status label belongs to this page, so the page has to stay alive until the last check.
    std::unique_ptr<QWidget> page(section->buildAppPage());
    QVERIFY(section->loggingStatusLabel);
    section->showLoggingStatus(QStringLiteral("Enabled"));
    QCOMPARE(section->loggingStatusLabel->text(), QStringLiteral("Enabled"));
}

QTEST_MAIN(TestSettingsSection)
#include "test-settings-section.moc"
