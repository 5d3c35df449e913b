/*
 * Builds one page at a time against a PageRig and drives it through clicks and toggles. The rig
 * hands its ports to the page and records what comes back: restarts, autostart changes and toasts,
 * while signals are caught by spies and choices are read from the store. init() empties the store,
 * resets the process-wide state and makes a new rig for each test and data row. Pages are locals
 * of the test functions, so they are gone before cleanup() drops the rig whose ports they were
 * given.
 */
#include "gui/base/process-state.h"
#include "gui/settings/about-texts.h"
#include "gui/settings/application-prefs.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/pages/about-page.h"
#include "gui/settings/pages/application-page.h"
#include "gui/settings/pages/language-page.h"
#include "gui/settings/pages/news-item-page.h"
#include "gui/settings/pages/news-page.h"
#include "gui/settings/pages/settings-menu-page.h"
#include "gui/settings/pages/theme-page.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/paint-helpers.h"
#include "tests/gui/settings/page-rig.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

// The Settings menu, the application page, the language and theme pages,
// the about page and the news pages, each built alone.
class TestPreferencePages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuRows_data();
    void menuRows();
    void menuLanguageName_data();
    void menuLanguageName();
    void applicationFreshStore();
    void autostartGatesStartMinimized();
    void simpleModeRestarts_data();
    void simpleModeRestarts();
    void resetIsAskedFirst();
    void languageRowsFromTheFiles();
    void languagePickRestarts();
    void themePick();
    void aboutActions();
    void newsCardsAndBadge();
    void newsEmptyFeed();
    void newsItemTitleElided();

private:
    QString valueOf(QFrame* row) const;
    // Shared by the whole run: it holds the store, the translation folder and the news files. Only
    // the store is emptied between tests, so each news test uses a path of its own.
    QTemporaryDir root;
    std::unique_ptr<PageRig> rig;
};

void TestPreferencePages::initTestCase()
{
    QVERIFY(root.isValid());
    SettingsTest::useStoreIn(root);
    // Loaded before any page is built, because the measured text widths depend on the fonts.
    PageTest::loadFonts();
}

void TestPreferencePages::init()
{
    SettingsTest::emptyStore();
    // The simple mode that applicationFreshStore() turns on lives in the process and not in the
    // store, so emptying the store would not undo it.
    OrvoUi::resetProcessState();
    rig = std::make_unique<PageRig>();
}

void TestPreferencePages::cleanup()
{
    rig.reset();
}

// The last non-empty label of a row: its value caption or subtitle.
QString TestPreferencePages::valueOf(QFrame* row) const
{
    // findChildren() walks the children in their order, so this relies on the value label coming
    // after the title. Empty labels are skipped, so a row without a value yields its title.
    QString last;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) last = label->text();
    }
    return last;
}

// ---- settings menu ---------------------------------------------------------------------

void TestPreferencePages::menuRows_data()
{
    QTest::addColumn<QString>("id");
    // The page number that the row is expected to request; -1 marks the row that closes the menu.
    QTest::addColumn<int>("page");
    QTest::newRow("servers") << "servers" << 4;
    QTest::newRow("connection") << "connection" << 5;
    QTest::newRow("application") << "application" << 9;
    QTest::newRow("backup") << "backup" << 10;
    QTest::newRow("news") << "news" << 26;
    QTest::newRow("language") << "language" << 14;
    QTest::newRow("about") << "about" << 11;
    QTest::newRow("close") << "close" << -1;
}

void TestPreferencePages::menuRows()
{
    QFETCH(QString, id);
    QFETCH(int, page);
    SettingsMenuPage menu(rig->ports, QStringLiteral("en"));
    // One for each data row, so a row added to the menu needs a data row as well.
    QCOMPARE(menu.rowIds().size(), 8);
    // Both spies exist before the click, so the test also catches a row that sends the wrong one
    // of the two signals.
    QSignalSpy pages(&menu, &SettingsMenuPage::pageRequested);
    QSignalSpy closes(&menu, &SettingsMenuPage::closeRequested);
    QVERIFY(rig->rec.click(menu.row(id)));
    QCOMPARE(closes.size(), page < 0 ? 1 : 0);
    QCOMPARE(pages.size(), page < 0 ? 0 : 1);
    // The signal's first argument is read only when a page was expected; for "close" the list is
    // empty.
    if (page >= 0) QCOMPARE(pages.first().first().toInt(), page);
    // The badge's label is there from the start.
    QCOMPARE(menu.newsBadgeLabel()->text(), QStringLiteral(" "));
    // The text is pushed in from outside: the menu is given no feed, so whoever owns both has to
    // pass the badge on.
    menu.setNewsBadge(QStringLiteral("All read"));
    QCOMPARE(valueOf(menu.row(QStringLiteral("news"))), QStringLiteral("All read"));
}

void TestPreferencePages::menuLanguageName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("en") << "en"
                        << "English";
    QTest::newRow("ru") << "ru"
                        << "Русский";
    QTest::newRow("tr") << "tr"
                        << "Türkçe";
    // No display name is known for this code, so the code itself is shown.
    QTest::newRow("pt_BR") << "pt_BR"
                           << "pt_BR";
}

void TestPreferencePages::menuLanguageName()
{
    QFETCH(QString, code);
    SettingsMenuPage menu(rig->ports, code);
    // The language row is checked on two pages, since the menu and the application page must agree
    // on the name. QTEST compares with the named column of the current data row.
    QTEST(valueOf(menu.row(QStringLiteral("language"))), "name");
    ApplicationPage application(rig->ports, code);
    QTEST(valueOf(application.row(QStringLiteral("language"))), "name");
}

// ---- application page ---------------------------------------------------------------------

void TestPreferencePages::applicationFreshStore()
{
    // Set for the running process only, so the toggle can show simple mode as on while the store
    // still has no keys.
    OrvoUi::setSimpleModeOn(true);
    ApplicationPage page(rig->ports, QStringLiteral("en"));
    QVERIFY(page.toggle(QStringLiteral("simpleMode"))->isChecked());
    QVERIFY(!page.toggle(QStringLiteral("autoLaunch"))->isChecked());
    QVERIFY(page.toggle(QStringLiteral("notifyState"))->isChecked());
    // Start minimized cannot be used until autostart is on, and a fresh store has it off.
    QVERIFY(!page.toggle(QStringLiteral("startMinimized"))->isEnabled());
    QCOMPARE(page.loggingStatusLabel()->text(), QStringLiteral("Disabled"));
    QCOMPARE(valueOf(page.row(QStringLiteral("theme"))), QStringLiteral("Dark"));
    // Building stores nothing.
    QCOMPARE(SettingsTest::storedKeys(), QStringList());
    QSignalSpy pages(&page, &ApplicationPage::pageRequested);
    for (const char* id : {"language", "theme", "logging"})
        QVERIFY(rig->rec.click(page.row(QString::fromLatin1(id))));
    QCOMPARE(pages.size(), 3);
    // The third click was on "logging", so the last request must carry that page's number.
    QCOMPARE(pages.at(2).first().toInt(), 24);
}

void TestPreferencePages::autostartGatesStartMinimized()
{
    ApplicationPage page(rig->ports, QStringLiteral("en"));
    Toggle* minimized = page.toggle(QStringLiteral("startMinimized"));
    // A change that slips through while autostart is off is undone, not stored.
    minimized->setChecked(true);
    // The page puts the toggle back within the same call, so the result can be checked without
    // waiting for events.
    QVERIFY(!minimized->isChecked());
    QVERIFY(!QSettings().contains(QStringLiteral("startMinimized")));
    page.toggle(QStringLiteral("autoLaunch"))->setChecked(true);
    // The recorded list grows with each change, so a single entry also shows that the undone
    // toggle above did not touch autostart.
    QCOMPARE(rig->autostart, QList<bool>{true});
    QVERIFY(QSettings().value(QStringLiteral("autoLaunch")).toBool());
    QVERIFY(minimized->isEnabled());
    minimized->setChecked(true);
    QVERIFY(QSettings().value(QStringLiteral("startMinimized")).toBool());
    // Autostart off greys the row and keeps what it stored.
    page.toggle(QStringLiteral("autoLaunch"))->setChecked(false);
    QCOMPARE(rig->autostart, (QList<bool>{true, false}));
    // Disabled but still checked: turning autostart on again can bring back the earlier choice.
    QVERIFY(!minimized->isEnabled() && minimized->isChecked());
    QVERIFY(QSettings().value(QStringLiteral("startMinimized")).toBool());
    // Unlike simple mode, these settings take effect without a restart.
    QVERIFY(rig->restarts.isEmpty());
}

void TestPreferencePages::simpleModeRestarts_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QStringList>("arguments");
    // A program that is not elevated passes on that its successor should not ask for admin rights;
    // an elevated one leaves that argument out.
    QTest::newRow("user") << false << QStringList{"--no-admin-prompt", "--successor"};
    QTest::newRow("elevated") << true << QStringList{"--successor"};
}

void TestPreferencePages::simpleModeRestarts()
{
    QFETCH(bool, elevated);
    rig->elevated = elevated;
    ApplicationPage page(rig->ports, QStringLiteral("en"));
    page.toggle(QStringLiteral("simpleMode"))->setChecked(true);
    // The choice has to be in the store by the time the restart is requested, since the successor
    // is a new process and reads it from there.
    QVERIFY(QSettings().value(QStringLiteral("simpleMode")).toBool());
    QCOMPARE(rig->restarts.size(), 1);
    QTEST(rig->restarts.first().arguments, "arguments");
    QCOMPARE(rig->restarts.first().delayMs, 0);
}

void TestPreferencePages::resetIsAskedFirst()
{
    ApplicationPage page(rig->ports, QStringLiteral("en"));
    QSignalSpy reset(&page, &ApplicationPage::resetRequested);
    QVERIFY(rig->rec.click(page.row(QStringLiteral("reset"))));
    // The question appears in the rig's window and not inside the page, so it is looked up there
    // by object name.
    QLabel* question = rig->rec.window->findChild<QLabel*>(QStringLiteral("toastText"));
    QVERIFY(question);
    QCOMPARE(question->text(), ApplicationPrefs::resetQuestion());
    // The click on the row alone must not request the reset; only the answer does.
    QCOMPARE(reset.size(), 0);
    // Can be looked up only now, because the answer is registered when the question is shown.
    QFrame* yes = PageTest::registeredRow(rig->rec, QStringLiteral("Yes"));
    QVERIFY(yes);
    QVERIFY(rig->rec.click(yes));
    QCOMPARE(reset.size(), 1);
}

// ---- language and theme -------------------------------------------------------------------------

void TestPreferencePages::languageRowsFromTheFiles()
{
    LanguagePage page(rig->ports, SettingsTest::appFolderIn(root), QStringLiteral("tr"));
    QCOMPARE(page.codes(), (QStringList{"en", "ru", "pt_BR", "tr", "zh"}));
    QStringList titles;
    QStringList marks;
    for (QFrame* row : page.rows()) {
        // The first label is the title and the last one the mark. valueOf() would not do here: it
        // skips empty labels and would return the title for each unmarked row.
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        titles << labels.first()->text();
        marks << labels.last()->text();
    }
    QCOMPARE(titles, (QStringList{"English", "Русский", "pt_BR", "Türkçe", "中文"}));
    QCOMPARE(marks, (QStringList{"", "", "", "✓", ""}));
    // Without a translations folder only the two built-in languages are offered.
    LanguagePage bare(rig->ports, root.filePath(QStringLiteral("nowhere")), QStringLiteral("en"));
    QCOMPARE(bare.codes(), (QStringList{"en", "ru"}));
}

void TestPreferencePages::languagePickRestarts()
{
    LanguagePage page(rig->ports, SettingsTest::appFolderIn(root), QStringLiteral("tr"));
    // The running language restarts all the same.
    QVERIFY(rig->rec.click(page.rows().at(3)));
    // Index 3 is "tr" in the order en, ru, pt_BR, tr, zh, and it is also the language the page was
    // built with.
    QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), QStringLiteral("tr"));
    QCOMPARE(rig->restarts.size(), 1);
    QCOMPARE(rig->restarts.first().arguments, (QStringList{"--no-admin-prompt", "--successor"}));
    // The rig only records restarts, so the same page can be used for a second pick; index 4 is
    // "zh".
    QVERIFY(rig->rec.click(page.rows().at(4)));
    QCOMPARE(QSettings().value(QStringLiteral("lang")).toString(), QStringLiteral("zh"));
    QCOMPARE(rig->restarts.size(), 2);
}

void TestPreferencePages::themePick()
{
    ThemePage page(rig->ports);
    QCOMPARE(page.values(), (QStringList{"dark", "light", "system"}));
    // Nothing is stored, so the mark is on dark, the first row.
    QCOMPARE(page.rows().first()->findChildren<QLabel*>().last()->text(), QStringLiteral("✓"));
    // The theme in force: nothing stored, no restart.
    QVERIFY(rig->rec.click(page.rows().at(0)));
    QVERIFY(!QSettings().contains(QStringLiteral("theme")));
    QVERIFY(rig->restarts.isEmpty());
    // Changed after the page was built and still reflected in the arguments below, so the state is
    // asked for at the pick and not kept from construction.
    rig->elevated = true;
    QVERIFY(rig->rec.click(page.rows().at(2)));
    QCOMPARE(QSettings().value(QStringLiteral("theme")).toString(), QStringLiteral("system"));
    QCOMPARE(rig->restarts.size(), 1);
    QCOMPARE(rig->restarts.first().arguments, QStringList{"--successor"});
}

// ---- about --------------------------------------------------------------------------------------

void TestPreferencePages::aboutActions()
{
    AboutPage page(rig->ports);
    QSignalSpy updates(&page, &AboutPage::updateCheckRequested);
    // The text goes to the application's clipboard, which replaces whatever was there before.
    page.copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0.8.0 (Nov 21 2026)"));
    QCOMPARE(rig->toastTexts(), QStringList{AboutTexts::copied()});
    QVERIFY(rig->toasts.first().accent);
    QVERIFY(rig->rec.click(page.websiteRow()));
    page.privacyButton()->click();
    // The first toast, from copying, is skipped. The website row and the privacy button lead to
    // the same notice, so it is expected twice.
    QCOMPARE(rig->toastTexts().mid(1), (QStringList{AboutTexts::websiteSoon(), AboutTexts::websiteSoon()}));
    QCOMPARE(rig->toasts.last().ms, 4000);
    page.updatesButton()->click();
    QCOMPARE(updates.size(), 1);
    // The icon set's notice, naming the file the build puts beside the program.
    QCOMPARE(page.licenceLabel()->text(), AboutTexts::iconLicenceLine());
    // Looks for the real file in the build's output folder, so this check fails when the build did
    // not put it there.
    QVERIFY(QFile::exists(AboutTexts::iconLicencePath(QStringLiteral(ORVO_BIN_DIR))));
}

// ---- news ---------------------------------------------------------------------------------------

void TestPreferencePages::newsCardsAndBadge()
{
    const QString path = root.filePath(QStringLiteral("news-cards/news.json"));
    auto feed = std::make_shared<NewsFeed>(path);
    // The path does not exist yet, so loading creates the welcome item and with it one unread
    // card.
    feed->load();
    QCOMPARE(feed->badgeText(), QStringLiteral("1 unread"));
    NewsPage page(rig->ports, feed);
    // Connected before refresh(), which marks the feed read for the badge and announces the
    // change.
    QSignalSpy badge(&page, &NewsPage::badgeChanged);
    QSignalSpy opened(&page, &NewsPage::itemOpened);
    page.refresh();
    QCOMPARE(badge.size(), 1);
    QCOMPARE(feed->badgeText(), QStringLiteral("All read"));
    QVERIFY(page.emptyState()->isHidden());
    QCOMPARE(page.listLayout()->count(), 1);
    auto* card = qobject_cast<QFrame*>(page.listLayout()->itemAt(0)->widget());
    // Still unread although the badge already says "All read": the dot follows the item's own
    // mark, which showing the list does not change.
    QCOMPARE(card->findChild<QLabel*>(QStringLiteral("newsDot"))->property("unread").toBool(), true);
    // Opening the card marks the item read in the file; its dot goes at the next showing.
    QVERIFY(rig->rec.click(card));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toInt(), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).array().at(0).toObject().value("read").toBool(), true);
    page.refresh();
    // Fetched anew, since the card seen before need not survive a refresh.
    card = qobject_cast<QFrame*>(page.listLayout()->itemAt(0)->widget());
    QCOMPARE(card->findChild<QLabel*>(QStringLiteral("newsDot"))->property("unread").toBool(), false);
}

void TestPreferencePages::newsEmptyFeed()
{
    const QString path = root.filePath(QStringLiteral("news-empty.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[]");
    // Closed before the feed loads, so that the buffered bytes are on disk. Without this "[]" the
    // missing file would bring the welcome item and the list would not be empty.
    file.close();
    auto feed = std::make_shared<NewsFeed>(path);
    feed->load();
    NewsPage page(rig->ports, feed);
    page.refresh();
    // isHidden() reports the widget's own flag, so it works although the page is never shown on
    // screen.
    QVERIFY(!page.emptyState()->isHidden());
    QCOMPARE(page.listLayout()->count(), 0);
    QCOMPARE(feed->badgeText(), QStringLiteral("All read"));
}

void TestPreferencePages::newsItemTitleElided()
{
    NewsItemPage page(rig->ports);
    NewsItem item;
    // Eighty wide letters cannot fit in the title's width, so the text has to be cut.
    item.title = QString(80, QLatin1Char('W'));
    item.date = QDateTime::currentDateTime();
    item.text = QStringLiteral("First line\n\nSecond line");
    page.showItem(item, 380);
    // The label holds text already cut to size and ending in the ellipsis character, which is why
    // its full text can be measured below.
    QVERIFY(page.titleLabel()->fullText().endsWith(QChar(0x2026)));
    // Measured with an 18 pixel font of weight 600; at a page width of 380 the title may take up
    // to 270, ellipsis included. Another font here would make the limit meaningless.
    QVERIFY(QFontMetrics(refFont(18, 600, 0)).horizontalAdvance(page.titleLabel()->fullText()) <= 270);
    // A plain text keeps its paragraphs.
    QVERIFY(page.textLabel()->text().contains(QLatin1String("<p>")));
}

// Widgets, fonts and the clipboard need a full QApplication, which the variant without a GUI does
// not create.
QTEST_MAIN(TestPreferencePages)
#include "test-preference-pages.moc"
