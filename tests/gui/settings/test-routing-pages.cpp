/*
 * Builds each settings page over a PageRig, edits or clicks it, then checks what reached
 * QSettings, which toasts and log lines the rig recorded, and what the page shows. The store is
 * set up once in a temporary directory; before each test it is emptied and a new rig is made, so
 * no test rests on what an earlier one stored. A test sets rig->up to play a running tunnel and
 * calls the page's refresh() where the page has to show it. The _data functions feed rows to the
 * test of the same name, which reads its columns with QFETCH and QTEST.
 */
#include "gui/settings/connection-hub.h"
#include "gui/settings/dns-exceptions.h"
#include "gui/settings/dns-settings.h"
#include "gui/settings/geo-routing-choice.h"
#include "gui/settings/kill-switch-setting.h"
#include "gui/settings/list-file.h"
#include "gui/settings/pages/connection-hub-page.h"
#include "gui/settings/pages/dns-exceptions-page.h"
#include "gui/settings/pages/dns-page.h"
#include "gui/settings/pages/geo-routing-page.h"
#include "gui/settings/pages/kill-switch-page.h"
#include "gui/settings/split-status.h"
#include "tests/gui/settings/page-rig.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

// The kill switch, its DNS exceptions, the DNS page, geo routing and the
// connection hub, each built alone over recording ports.
class TestRoutingPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void killSwitchStates_data();
    void killSwitchStates();
    void killSwitchChangeWhileConnectedReverts();
    void killSwitchRowClicks();
    void exceptionsAdd_data();
    void exceptionsAdd();
    void exceptionsRowsAndDelete();
    void exceptionsMenuImportExport();
    void dnsFieldsSaveAndDefaults();
    void geoRefreshWritesNothing();
    void geoRowsFlipOnce();
    void geoLockedWhileConnected();
    void hubRows_data();
    void hubRows();
    void hubSwitches();
    void hubPageRows();

private:
    // Declared before rig, and members are destroyed in reverse order, so the last rig is gone
    // before the directory that holds the store is removed.
    QTemporaryDir root;
    std::unique_ptr<PageRig> rig;
};

// QtTest calls this once before the first test, and a failure here keeps the tests from running at
// all. The store has to be in place first because the tests open it with a plain QSettings().
void TestRoutingPages::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
    PageTest::loadFonts();
}

// QtTest calls this before each test and also before each data row, so a row can't see the keys or
// toasts of the row above it. The new rig is built before the assignment destroys the old one, so
// two rigs exist for a moment.
void TestRoutingPages::init()
{
    SettingsTest::emptyStore();
    rig = std::make_unique<PageRig>();
}

// ---- kill switch ---------------------------------------------------------------------

void TestRoutingPages::killSwitchStates_data()
{
    // A QVariant rather than a bool, because there are three cases to tell apart: on, off and no
    // key at all.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("switchLive");
    QTest::addColumn<bool>("softLive");
    // With no key the switch has to show on, so on is the default.
    QTest::newRow("never stored") << QVariant() << false << true << true << true;
    QTest::newRow("down, on") << QVariant(true) << false << true << true << true;
    // The soft row depends on the kill switch: with the switch off it is greyed, though the switch
    // itself can still be used.
    QTest::newRow("down, off") << QVariant(false) << false << false << true << false;
    // A running tunnel locks both rows, whatever is stored; the switch still shows the stored
    // value.
    QTest::newRow("up, on") << QVariant(true) << true << true << false << false;
    QTest::newRow("up, off") << QVariant(false) << true << false << false << false;
}

void TestRoutingPages::killSwitchStates()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, up);
    // The "never stored" row writes nothing, so the page meets a key that is really absent.
    if (stored.isValid()) QSettings().setValue(QStringLiteral("killSwitchEnabled"), stored);
    // Taken before the page is built, so a key written by the constructor is caught as well as one
    // written by refresh().
    const QStringList keys = SettingsTest::storedKeys();
    rig->up = up;
    KillSwitchPage page(rig->ports);
    page.refresh();
    QTEST(page.killSwitchToggle()->isChecked(), "shown");
    QTEST(page.killSwitchToggle()->isEnabled(), "switchLive");
    // The row's text has to follow the switch: greyed when the switch is locked, normal when it is
    // live.
    QTEST(!PageTest::greyed(page.killSwitchRow()->findChild<QLabel*>()), "switchLive");
    QFETCH(bool, softLive);
    for (const QLabel* label : page.softRow()->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) QCOMPARE(!PageTest::greyed(label), softLive);
    }
    // The cursor changes with the greying, but the arrow doesn't mean that clicks are ignored:
    // killSwitchRowClicks clicks the greyed soft row and expects its value to be stored.
    QCOMPARE(page.softRow()->cursor().shape(), softLive ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Showing the stored state writes nothing, and says nothing.
    QCOMPARE(SettingsTest::storedKeys(), keys);
    QVERIFY(rig->toasts.isEmpty());
}

// Covers the gap between the tunnel coming up and the page noticing. The page was built with the
// tunnel down, so its switch is still live and the change handler runs; the handler has to ask for
// the tunnel state itself, undo the change and refresh the page.
void TestRoutingPages::killSwitchChangeWhileConnectedReverts()
{
    KillSwitchPage page(rig->ports);
    // The tunnel comes up; something flips the switch before the next refresh.
    rig->up = true;
    page.killSwitchToggle()->setChecked(false);
    QVERIFY(page.killSwitchToggle()->isChecked());
    // The fallback is false, so this passes only if true was really written; the default alone
    // would not do.
    QCOMPARE(QSettings().value(QStringLiteral("killSwitchEnabled"), false).toBool(), true);
    // Exactly one toast: putting the switch back must not count as another refused change.
    QCOMPARE(rig->toastTexts(), QStringList{KillSwitchSetting::lockedText()});
    QCOMPARE(rig->toasts.first().ms, 4000);
    QVERIFY(!rig->toasts.first().error && !rig->toasts.first().accent);
    // One line here too. It logs the refused value, 0, and the tunnel state, 1, and the switch
    // going back to on adds no line of its own.
    QCOMPARE(rig->bootLines, QStringList{QStringLiteral("KS toggle onChanged 0 tunnelUp 1")});
    // The refresh after it locks the page.
    QVERIFY(!page.killSwitchToggle()->isEnabled());
}

// The steps build on each other: the first click turns the switch off, which greys the soft row
// for the second, and the tunnel then comes up with the switch still off.
void TestRoutingPages::killSwitchRowClicks()
{
    KillSwitchPage page(rig->ports);
    QSignalSpy pages(&page, &KillSwitchPage::pageRequested);
    // Anywhere on the row flips the switch once; the switch itself leaves clicks to the row.
    QVERIFY(!page.killSwitchToggle()->interactive);
    QVERIFY(rig->rec.click(page.killSwitchRow()));
    QVERIFY(!page.killSwitchToggle()->isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("killSwitchEnabled")).toBool(), false);
    // The order counts: the row logs its click first, with the switch still live, and the flip it
    // causes logs second.
    QCOMPARE(rig->bootLines, (QStringList{QStringLiteral("KS row click, toggle live 1"),
                                          QStringLiteral("KS toggle onChanged 0 tunnelUp 0")}));
    // Greyed, the soft row still stores its style.
    QVERIFY(rig->rec.click(page.softRow()));
    // The fallback is true, so only a stored false passes, not a missing key.
    QCOMPARE(QSettings().value(QStringLiteral("strictKillSwitchEnabled"), true).toBool(), false);
    // Connected, the row only logs.
    rig->up = true;
    page.refresh();
    // Emptied so that the next comparison sees the locked click alone. One line, with no
    // "onChanged" after it, shows that the click never reached the switch's handler.
    rig->bootLines.clear();
    QVERIFY(rig->rec.click(page.killSwitchRow()));
    QVERIFY(!page.killSwitchToggle()->isChecked());
    QCOMPARE(rig->bootLines, QStringList{QStringLiteral("KS row click, toggle live 0")});
    QVERIFY(rig->rec.click(page.exceptionsRow()));
    // The spy has listened since the page was built, so a count of one also shows that none of the
    // earlier row clicks asked for a page.
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().first().toInt(), 23);
}

// ---- kill-switch DNS exceptions --------------------------------------------------------

void TestRoutingPages::exceptionsAdd_data()
{
    // Each row starts from a list holding only 1.1.1.1. The field is cleared when the address is
    // in the list afterwards, whether it was added or already there; otherwise the typed text
    // stays.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<QString>("toast");
    const QString invalid = DnsExceptions::invalidText();
    QTest::newRow("blanks around") << " 9.9.9.9 " << QStringList{"1.1.1.1", "9.9.9.9"} << ""
                                   << "";
    // A duplicate counts as done, not as an error: the list keeps one copy, the field is cleared
    // and no toast appears.
    QTest::newRow("already listed") << "1.1.1.1" << QStringList{"1.1.1.1"} << ""
                                    << "";
    // Nothing but blanks is ignored: no toast, and the three blanks stay in the field.
    QTest::newRow("empty") << "   " << QStringList{"1.1.1.1"} << "   "
                           << "";
    // A well-formed IPv6 address is refused like a host name; the list takes IPv4 addresses in
    // four parts.
    QTest::newRow("IPv6") << "2001:db8::1" << QStringList{"1.1.1.1"} << "2001:db8::1" << invalid;
    QTest::newRow("host name") << "dns.example" << QStringList{"1.1.1.1"} << "dns.example" << invalid;
    // A short form is refused, not filled up to four parts.
    QTest::newRow("three parts") << "1.2.3" << QStringList{"1.1.1.1"} << "1.2.3" << invalid;
}

void TestRoutingPages::exceptionsAdd()
{
    QFETCH(QString, typed);
    // Stored before the page is built, so the page starts from this list.
    DnsExceptions::store({QStringLiteral("1.1.1.1")});
    DnsExceptionsPage page(rig->ports);
    page.field()->setText(typed);
    page.addButton()->click();
    QTEST(DnsExceptions::stored(), "stored");
    QTEST(page.field()->text(), "fieldAfter");
    QFETCH(QString, toast);
    QCOMPARE(rig->toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    // The rows have to match the store after a refusal as well as after an addition.
    QCOMPARE(PageTest::rowTitles(page.listLayout()), DnsExceptions::stored());
}

void TestRoutingPages::exceptionsRowsAndDelete()
{
    DnsExceptionsPage empty(rig->ports);
    QCOMPARE(PageTest::rowTitles(empty.listLayout()), QStringList());
    // The empty list is not an empty layout: its first item is a widget with a hint, which
    // rowTitles() doesn't count as a row.
    QCOMPARE(empty.listLayout()->itemAt(0)->widget()->findChild<QLabel*>()->text(),
             DnsExceptions::emptyText());
    // Another writer left a copy; the delete takes every copy.
    DnsExceptions::store({QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8"), QStringLiteral("1.1.1.1")});
    DnsExceptionsPage page(rig->ports);
    QCOMPARE(PageTest::rowTitles(page.listLayout()), DnsExceptions::stored());
    page.confirmKsDelete(QStringLiteral("1.1.1.1"));
    QPushButton* cancel = rig->sheetButton(QStringLiteral("Cancel"));
    QVERIFY(cancel);
    cancel->click();
    QCOMPARE(DnsExceptions::stored().size(), 3);
    page.confirmKsDelete(QStringLiteral("1.1.1.1"));
    rig->sheetButton(QStringLiteral("Continue"))->click();
    QCOMPARE(DnsExceptions::stored(), QStringList{QStringLiteral("8.8.8.8")});
    QCOMPARE(PageTest::rowTitles(page.listLayout()), QStringList{QStringLiteral("8.8.8.8")});
}

void TestRoutingPages::exceptionsMenuImportExport()
{
    DnsExceptions::store({QStringLiteral("1.1.1.1"), QStringLiteral("8.8.8.8")});
    DnsExceptionsPage page(rig->ports);
    rig->place(&page);
    page.openKsMoreMenu();
    // The menu is expected to set an overlay but no card, which tells it apart from a sheet that
    // has one.
    QVERIFY(rig->sheets->sheetOverlay && !rig->sheets->sheetCard);
    // Save through the menu, as a person would.
    const QString file = root.filePath(QStringLiteral("exceptions.json"));
    // The rig gives this path as the answer to the save dialog, so it has to be set before the
    // click that opens the dialog.
    rig->saveAnswer = file;
    rig->sheetButton(QStringLiteral("Save address list"))->click();
    // This is the name offered to the user, without an extension; the file is written to the path
    // that was answered.
    QCOMPARE(rig->dialogs.last().path, QStringLiteral("/home/user/Documents/orvo_killswitch_exceptions"));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Compared byte for byte with the encoder's output, so the page can't write a format of its
    // own.
    QCOMPARE(saved.readAll(), ListFile::encode(DnsExceptions::stored()));
    // Added onto another list, then in place of it.
    DnsExceptions::store({QStringLiteral("9.9.9.9")});
    // The file just exported is the one imported, so the two calls below also show that a saved
    // list can be read back.
    rig->openAnswer = file;
    page.ksImportExceptions(false);
    QCOMPARE(DnsExceptions::stored(), (QStringList{"9.9.9.9", "1.1.1.1", "8.8.8.8"}));
    page.ksImportExceptions(true);
    QCOMPARE(DnsExceptions::stored(), (QStringList{"1.1.1.1", "8.8.8.8"}));
    QCOMPARE(PageTest::rowTitles(page.listLayout()), DnsExceptions::stored());
    // Only valid strings count; none at all changes nothing and says so.
    rig->openAnswer = SettingsTest::dataFile("dns-mixed.json");
    // One valid entry is enough for the import to go ahead, and the entries it leaves out are not
    // reported.
    page.ksImportExceptions(true);
    QCOMPARE(DnsExceptions::stored(), (QStringList{"1.1.1.1", "9.9.9.9", "8.8.8.8"}));
    QVERIFY(rig->toasts.isEmpty());
    const QString useless = root.filePath(QStringLiteral("useless.json"));
    // A host name and an IPv6 address, both refused by the add field too. Even when replacing, a
    // file like this must not empty the list, so the three entries above stay.
    ListFile::write(useless, {QStringLiteral("dns.example"), QStringLiteral("::1")}, nullptr);
    rig->openAnswer = useless;
    page.ksImportExceptions(true);
    QCOMPARE(DnsExceptions::stored().size(), 3);
    QCOMPARE(rig->toastTexts(), QStringList{DnsExceptions::noValidText()});
}

// ---- DNS ----------------------------------------------------------------------------

void TestRoutingPages::dnsFieldsSaveAndDefaults()
{
    // Built over an empty store, so the two addresses below come from the page's defaults.
    DnsPage page(rig->ports);
    QCOMPARE(page.primaryEdit()->text(), QStringLiteral("1.1.1.1"));
    QCOMPARE(page.secondaryEdit()->text(), QStringLiteral("1.0.0.1"));
    // The shown defaults are not stored: the profile keeps its own servers.
    QJsonObject own{{"primaryDnsServer", "10.0.0.53"}, {"secondaryDnsServer", "10.0.0.54"}};
    QCOMPARE(SettingsTest::merged(own).value("primaryDnsServer").toString(), QStringLiteral("10.0.0.53"));
    page.primaryEdit()->setText(QStringLiteral("  9.9.9.9 "));
    page.secondaryEdit()->clear();
    page.saveButton()->click();
    QCOMPARE(QSettings().value(QStringLiteral("dnsPrimary")).toString(), QStringLiteral("9.9.9.9"));
    QCOMPARE(QSettings().value(QStringLiteral("dnsSecondary")).toString(), QString());
    // Only the stored value is trimmed; the field keeps the text as typed, blanks included.
    QCOMPARE(page.primaryEdit()->text(), QStringLiteral("  9.9.9.9 "));
    QCOMPARE(rig->toastTexts(), QStringList{DnsSettings::savedText()});
    const QJsonObject profile = SettingsTest::merged(own);
    QCOMPARE(profile.value("primaryDnsServer").toString(), QStringLiteral("9.9.9.9"));
    QCOMPARE(profile.value("secondaryDnsServer").toString(), QStringLiteral("10.0.0.54"));
    // Restore defaults only fills the fields.
    page.defaultsButton()->click();
    QCOMPARE(page.primaryEdit()->text(), QStringLiteral("1.1.1.1"));
    QCOMPARE(page.secondaryEdit()->text(), QStringLiteral("1.0.0.1"));
    QCOMPARE(QSettings().value(QStringLiteral("dnsPrimary")).toString(), QStringLiteral("9.9.9.9"));
    // Still the one toast from saving; filling in the defaults adds none.
    QCOMPARE(rig->toasts.size(), 1);
}

// ---- geo routing ----------------------------------------------------------------------

void TestRoutingPages::geoRefreshWritesNothing()
{
    GeoRoutingPage page(rig->ports);
    // Attached after the page is built, so it counts signals from refresh() only.
    QSignalSpy changed(&page, &GeoRoutingPage::splitStateChanged);
    page.refresh();
    QVERIFY(!page.mainToggle()->isChecked());
    // Russia shows on with nothing stored; this default matters for the first click in
    // geoRowsFlipOnce.
    QVERIFY(page.ruToggle()->isChecked());
    QVERIFY(!page.cnToggle()->isChecked());
    QCOMPARE(SettingsTest::storedKeys(), QStringList());
    QCOMPARE(changed.size(), 0);
}

void TestRoutingPages::geoRowsFlipOnce()
{
    GeoRoutingPage page(rig->ports);
    page.refresh();
    QSignalSpy changed(&page, &GeoRoutingPage::splitStateChanged);
    // The lock list doubles as a way to reach the row: index 3 is the China row, as the stored
    // "cn" below shows. A new order in the list would make this click hit something else.
    QVERIFY(rig->rec.click(qobject_cast<QFrame*>(page.lockList().at(3).data())));
    // Only "cn" is stored. The Russia default is shown but never written, so the first click
    // doesn't carry it into the list.
    QCOMPARE(QSettings().value(QStringLiteral("geoCategories")).toStringList(), QStringList{"cn"});
    QVERIFY(rig->rec.click(page.mainRow()));
    QVERIFY(page.mainToggle()->isChecked());
    // One signal for the two clicks together. A click handled by both the row and its switch would
    // flip the main switch twice, leave it off and raise the count.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(SettingsTest::texts(SettingsTest::merged().value("geoDirectCategories")), QStringList{"cn"});
    // As stored: Russia, shown only by the default, is off from now on.
    page.refresh();
    QVERIFY(!page.ruToggle()->isChecked() && page.cnToggle()->isChecked());
}

void TestRoutingPages::geoLockedWhileConnected()
{
    GeoRoutingPage page(rig->ports);
    rig->up = true;
    page.refresh();
    QCOMPARE(page.lockList().size(), 4);
    for (QWidget* control : page.lockList()) {
        QVERIFY(!control->isEnabled());
        // The opacity is checked as well as the enabled state, since a control can be disabled and
        // still look usable.
        QCOMPARE(PageTest::shownOpacity(control), 0.4);
    }
    // The notice comes from refresh() itself, once for the page and not once for each of the four
    // controls.
    QCOMPARE(rig->toastTexts(), QStringList{SplitStatus::lockedText()});
    QVERIFY(rig->toasts.first().error);
    QCOMPARE(rig->toasts.first().ms, 4500);
    rig->up = false;
    // The same call has to undo the lock: enabled again and back from 0.4 to full opacity.
    page.refresh();
    for (QWidget* control : page.lockList()) {
        QVERIFY(control->isEnabled());
        QCOMPARE(PageTest::shownOpacity(control), 1.0);
    }
}

// ---- connection hub -----------------------------------------------------------------------

void TestRoutingPages::hubRows_data()
{
    // The ids are compared as a list, so the order of the rows is checked along with their
    // presence. Simple mode keeps two of the ten.
    QTest::addColumn<bool>("simple");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("simple mode") << true << QStringList{"dnsOverrideEnabled", "killSwitch"};
    QTest::newRow("full") << false << QStringList{"dnsOverrideEnabled",
                                                  "failoverEnabled",
                                                  "fragmentEnabled",
                                                  "proxyOnly",
                                                  "dns",
                                                  "siteSplit",
                                                  "geo",
                                                  "health",
                                                  "appSplit",
                                                  "killSwitch"};
}

void TestRoutingPages::hubRows()
{
    QFETCH(bool, simple);
    ConnectionHubPage page(rig->ports, simple, 10808);
    QTEST(page.rowIds(), "ids");
    // The DNS override shows on with nothing stored, and building the page must not write that
    // default.
    QVERIFY(page.toggle(QStringLiteral("dnsOverrideEnabled"))->isChecked());
    QCOMPARE(SettingsTest::storedKeys(), QStringList());
}

void TestRoutingPages::hubSwitches()
{
    ConnectionHubPage page(rig->ports, false, 10808);
    QFrame* failover = page.row(QStringLiteral("failoverEnabled"));
    QLabel* subtitle = nullptr;
    // The subtitle is found by its text for the off state, and the pointer is kept. The later
    // check reads the same label, so the page has to change its text in place.
    for (QLabel* label : failover->findChildren<QLabel*>()) {
        if (label->text() == ConnectionHub::failoverDescription(false)) subtitle = label;
    }
    QVERIFY(subtitle);
    QVERIFY(rig->rec.click(failover));
    QVERIFY(QSettings().value(QStringLiteral("failoverEnabled")).toBool());
    QCOMPARE(subtitle->text(), ConnectionHub::failoverDescription(true));
    // Only the two switches a running tunnel ignores say so, and only while it runs.
    QVERIFY(rig->rec.click(page.row(QStringLiteral("proxyOnly"))));
    // Proxy-only was switched with the tunnel down, so there is nothing to warn about yet.
    QVERIFY(rig->toasts.isEmpty());
    rig->up = true;
    QVERIFY(rig->rec.click(page.row(QStringLiteral("fragmentEnabled"))));
    QVERIFY(rig->rec.click(page.row(QStringLiteral("dnsOverrideEnabled"))));
    // Two clicks with the tunnel up but one toast: the DNS override changes without a notice.
    QCOMPARE(rig->toastTexts(), QStringList{ConnectionHub::nextConnectionText()});
    QCOMPARE(rig->toasts.first().ms, 2500);
    const QJsonObject profile = SettingsTest::merged();
    // The names differ between row and profile: the fragmentEnabled row comes out of the merge as
    // xrayFragmentEnabled.
    QVERIFY(profile.value("proxyOnly").toBool() && profile.value("xrayFragmentEnabled").toBool());
    QVERIFY(!QSettings().value(QStringLiteral("dnsOverrideEnabled")).toBool());
    // The proxy-only row names the port of the last connection.
    page.showSocksPort(1080);
    // The row holds several labels, so it is enough that one of them has the address.
    bool named = false;
    for (QLabel* label : page.row(QStringLiteral("proxyOnly"))->findChildren<QLabel*>())
        named = named || label->text().contains(QLatin1String("127.0.0.1:1080"));
    QVERIFY(named);
}

void TestRoutingPages::hubPageRows()
{
    ConnectionHubPage page(rig->ports, false, 10808);
    QSignalSpy pages(&page, &ConnectionHubPage::pageRequested);
    QSignalSpy splits(&page, &ConnectionHubPage::splitPageRequested);
    // Six clicks, two signals: the site and application split rows use splitPageRequested, the
    // other four pageRequested.
    for (const char* id : {"dns", "siteSplit", "geo", "health", "appSplit", "killSwitch"})
        QVERIFY(rig->rec.click(page.row(QString::fromLatin1(id))));
    QList<int> opened;
    for (const QList<QVariant>& call : pages)
        opened << call.first().toInt();
    // In click order: dns opens 6, geo 32, health 33 and killSwitch 8.
    QCOMPARE(opened, (QList<int>{6, 32, 33, 8}));
    QCOMPARE(splits.size(), 2);
    // Site split opens 7 and application split 20, again in click order.
    QCOMPARE(splits.at(0).first().toInt(), 7);
    QCOMPARE(splits.at(1).first().toInt(), 20);
}

// The pages are widgets, so the test needs the full application object that QTEST_MAIN creates.
// The class is declared in a .cpp file, which is why its moc output is included below.
QTEST_MAIN(TestRoutingPages)
#include "test-routing-pages.moc"
