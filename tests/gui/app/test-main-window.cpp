/*
 * Builds the real main window against a temporary folder and checks what its constructor leaves,
 * when pages are built, and how navigation, history, the bottom bar and the watched rows behave.
 * Settings decide the start page and mode, so a test stores them before it makes the window. The
 * tests then read the window's own members and the boot log, which records page builds and row
 * deaths in order. Work put off until the first frame is reached either by showing the window and
 * letting events run, or by calling finishStartup directly. Settings and log are reset before each
 * test, and the window is destroyed after it.
 */
#include "gui/app/mainwindow.h"
#include "gui/base/connection-state.h"
#include "gui/base/process-state.h"
#include "gui/connection/connection-section.h"
#include "gui/connection/pages/home-page.h"
#include "gui/connection/pages/server-drawer.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/profiles-section.h"
#include "gui/provisioning/pages/server-card-page.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/shell/pages/placeholder-page.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/first-frame-queue.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/lux-word.h"
#include "tests/gui/app/window-fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// The window as the constructor leaves it, and navigation over its pages.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyPageRegisteredOnce();
    void pagesAreBuiltWhenFirstShown();
    void ensurePageBuildsWithoutShowing();
    void logPageShowsWhatCameBeforeIt();
    void firstStartOpensAddConnectionInSimpleMode();
    void firstStartLeavesTheRestForAfterTheFirstFrame();
    void pageAskedBeforeTheFirstFrameIsBuiltOnce();
    void startPageIsNotStyledOverAndOver();
    void homeBuiltLateShowsTheKnownState();
    void simpleModeStoredOffWithoutServers();
    void windowShape();
    void constructorBootLog();
    void pushAndBack();
    void sixtyFivePushesKeepSixtyFour();
    void pushToTheCurrentPageRecordsNothing();
    void simpleModeRedirects_data();
    void simpleModeRedirects();
    void barOnlyOnItsPages();
    void navButtonsFollowThePage_data();
    void navButtonsFollowThePage();
    void shownHookFillsTheSetupHint();
    void destroyedRowIsLoggedOnceAndForgotten();
    void startMinimizedHidesInTheFirstTurn();

private:
    // Stores the mode and then builds the window. Tests of a first start skip this helper, because
    // it would leave a stored simpleMode behind.
    void makeWindow(bool simpleMode);
    int current() const { return window->pages->currentIndex(); }
    // Declared before the window, so it is destroyed after it and the folder outlives anything the
    // window still writes.
    QTemporaryDir root;
    std::unique_ptr<MainWindow> window;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
}

void TestMainWindow::init()
{
    WindowFixture::reset();
}

// Destroys the window while the application still runs, and before the next init resets what it
// was using.
void TestMainWindow::cleanup()
{
    window.reset();
}

void TestMainWindow::makeWindow(bool simpleMode)
{
    // Must come before the constructor, which picks the start page and the navigation buttons by
    // this setting.
    QSettings().setValue(QStringLiteral("simpleMode"), simpleMode);
    window = std::make_unique<MainWindow>();
}

void TestMainWindow::everyPageRegisteredOnce()
{
    makeWindow(false);
    // Counting entries per index catches both a page registered twice and one left out: every
    // count has to be exactly 1.
    QList<int> seen(OrvoUi::kPageCount, 0);
    QList<bool> built(OrvoUi::kPageCount, false);
    for (const PageEntry& entry : window->pageTable()) {
        ++seen[OrvoUi::pageIndex(entry.id)];
        // An entry without a build function has no page of its own, and its placeholder stays even
        // after it is shown.
        built[OrvoUi::pageIndex(entry.id)] = static_cast<bool>(entry.build);
    }
    QCOMPARE(seen, QList<int>(OrvoUi::kPageCount, 1));
    QCOMPARE(window->pages->count(), OrvoUi::kPageCount);
    for (int index = 0; index < OrvoUi::kPageCount; ++index) {
        // Showing the page first matters: before that, a page that can be built would also still
        // be a placeholder.
        window->showPage(index, false);
        if (built[index]) continue; // a page of its own, not a placeholder
        auto* page = qobject_cast<PlaceholderPage*>(window->pages->widget(index));
        QVERIFY2(page, qPrintable(QString::number(index)));
        // The placeholder must carry the id of the index it stands at, or two of them could be
        // swapped unnoticed.
        QCOMPARE(OrvoUi::pageIndex(page->pageId()), index);
    }
}

// Start-up builds Home alone; every other index holds its placeholder until the
// page is first shown, then the page stands at that index, once.
void TestMainWindow::pagesAreBuiltWhenFirstShown()
{
    makeWindow(false);
    QCOMPARE(window->pages->count(), OrvoUi::kPageCount);
    QVERIFY(window->pageBuilt(0));
    QVERIFY(!qobject_cast<PlaceholderPage*>(window->pages->widget(0)));
    // Starts at 1 because Home, at 0, is already built when the mode is stored as off.
    for (int index = 1; index < OrvoUi::kPageCount; ++index) {
        QVERIFY2(!window->pageBuilt(index), qPrintable(QString::number(index)));
        auto* page = qobject_cast<PlaceholderPage*>(window->pages->widget(index));
        QVERIFY2(page, qPrintable(QString::number(index)));
        QCOMPARE(OrvoUi::pageIndex(page->pageId()), index);
    }
    const int servers = OrvoUi::pageIndex(OrvoUi::PageId::Servers);
    window->showPage(servers, true);
    QCOMPARE(current(), servers);
    QWidget* page = window->pages->currentWidget();
    QVERIFY(!qobject_cast<PlaceholderPage*>(page));
    // The built page must take over the placeholder's index. Had it been appended or inserted
    // instead, the later pages would shift and the count would grow.
    QCOMPARE(window->pages->indexOf(page), servers);
    QCOMPARE(window->pages->count(), OrvoUi::kPageCount);
    // The scroll bars the window gives every page.
    const QList<QScrollArea*> areas = page->findChildren<QScrollArea*>();
    QVERIFY(!areas.isEmpty());
    for (QScrollArea* area : areas)
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Leaving and coming back must give the same widget. The boot log confirms it with a single
    // building line.
    window->goBack();
    window->showPage(servers, true);
    QCOMPARE(window->pages->currentWidget(), page);
    QCOMPARE(WindowFixture::bootLines().count(QStringLiteral("pages: building servers")), 1);
}

void TestMainWindow::ensurePageBuildsWithoutShowing()
{
    makeWindow(false);
    const int card = OrvoUi::pageIndex(OrvoUi::PageId::ServerCard);
    QWidget* page = window->ensurePage(OrvoUi::PageId::ServerCard);
    QVERIFY(page);
    QVERIFY(!qobject_cast<PlaceholderPage*>(page));
    // The section's own pointer and the stack must name the same widget, since other code may
    // reach the page through either.
    QCOMPARE(window->provisioningSection->serverCardPage.data(), page);
    QCOMPARE(window->pages->widget(card), page);
    // Building alone changes neither the current page nor the history.
    QCOMPARE(current(), 0);
    QVERIFY(window->pageHistory.isEmpty());
    QCOMPARE(window->ensurePage(OrvoUi::PageId::ServerCard), page);
    // Indexes just outside the range, -1 and the page count, give null and build nothing.
    QCOMPARE(window->ensurePage(-1), nullptr);
    QCOMPARE(window->ensurePage(OrvoUi::kPageCount), nullptr);
}

// The start-up lines were logged before the log page existed.
void TestMainWindow::logPageShowsWhatCameBeforeIt()
{
    makeWindow(false);
    // Logged while the log page is still a placeholder, so the line has to be kept somewhere until
    // the view exists.
    window->appendLog(QStringLiteral("before the page"));
    QVERIFY(!window->pageBuilt(OrvoUi::pageIndex(OrvoUi::PageId::Log)));
    window->showPage(OrvoUi::PageId::Log, true);
    QVERIFY(window->shellSection->logView);
    const QString text = window->shellSection->logView->toPlainText();
    QVERIFY2(text.contains(QLatin1String("ORVO started")), qPrintable(text));
    // The kept lines must be replayed in the order they were logged. The line added below then
    // checks that a live one goes to the end, after the replay.
    QVERIFY(text.indexOf(QLatin1String("ORVO started")) < text.indexOf(QLatin1String("before the page")));
    window->appendLog(QStringLiteral("after the page"));
    QVERIFY(window->shellSection->logView->toPlainText().endsWith(QLatin1String("after the page")));
}

void TestMainWindow::firstStartOpensAddConnectionInSimpleMode()
{
    // Made without makeWindow, so no mode is stored by the test and the window has to choose
    // simple mode itself.
    window = std::make_unique<MainWindow>();
    QVERIFY(OrvoUi::simpleModeOn());
    QCOMPARE(current(), 1);
    QVERIFY(window->catalog->currentPath().isEmpty());
    // Page 1 is the start page itself: there is nothing to go back to.
    QVERIFY(window->pageHistory.isEmpty());
    // Opening the add page must not record a last used configuration when there is none.
    QVERIFY(!QSettings().contains(QStringLiteral("lastConfig")));
    // The share button is not made in simple mode.
    QVERIFY(window->navButtons[0] && !window->navButtons[1] && window->navButtons[2] &&
            window->navButtons[3]);
}

// The first frame shows the add page alone: Home and the folded ways in are
// built in the turn after it is painted.
namespace {

// Counts the style changes each widget is sent.
class StyleChanges : public QObject
{
public:
    // A widget that was sent no style change has no entry and reads as 0, which passes the limits.
    QHash<QObject*, int> perWidget;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts and lets the event through; returning true would keep the widgets from handling
        // their own style changes.
        if (event->type() == QEvent::StyleChange && watched->isWidgetType()) ++perWidget[watched];
        return false;
    }
};

} // namespace

// A styled widget that joins its parent after its sheet is set is polished
// again, with all below it, at every step up (up to ten times before the
// first frame). Made in place, the start page's widgets are styled at most
// three times, and those of its scrolling content, which is made inside the
// scroll area, twice: as they are built and at the window's first show.
void TestMainWindow::startPageIsNotStyledOverAndOver()
{
    StyleChanges changes;
    // Installed on the application, the filter sees the events of widgets that do not exist yet,
    // so it must be in place before the window is built.
    qApp->installEventFilter(&changes);
    window = std::make_unique<MainWindow>();
    QVERIFY(WindowFixture::show(window.get()));
    // Taken off before the measuring starts, so that only the construction and the first show are
    // counted.
    qApp->removeEventFilter(&changes);
    AddConnectionPage* add = window->profilesSection->addPage;
    QVERIFY(add);
    const QList<QWidget*> widgets = add->findChildren<QWidget*>();
    // Keeps the loop from passing on a page that is hardly filled.
    QVERIFY(widgets.size() > 20);
    // The parent of the options list is the scrolling content, whose descendants get the tighter
    // limit of two.
    const QWidget* content = add->optionsList()->parentWidget();
    for (QWidget* widget : widgets)
        QVERIFY2(
            changes.perWidget.value(widget) <= (content->isAncestorOf(widget) ? 2 : 3),
            qPrintable(QStringLiteral("%1 %2: %3 style changes")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           .arg(changes.perWidget.value(widget))));
}

void TestMainWindow::firstStartLeavesTheRestForAfterTheFirstFrame()
{
    window = std::make_unique<MainWindow>();
    QCOMPARE(current(), 1);
    AddConnectionPage* add = window->profilesSection->addPage;
    QVERIFY(add);
    // The key field must already sit in this window, which shows that the add page is the real one
    // from the start.
    QCOMPARE(add->keyEdit()->window(), window.get());
    QVERIFY(!window->pageBuilt(0));
    QVERIFY(qobject_cast<PlaceholderPage*>(window->pages->widget(0)));
    // The list exists but is empty: its six entries are part of what waits for the first frame.
    QCOMPARE(add->optionsList()->layout()->count(), 0);
    QVERIFY(!window->firstFrame->passed());
    // Showing the window leads to the first paint. The wait below keeps running events until the
    // deferred work has built Home.
    QVERIFY(WindowFixture::show(window.get()));
    QTRY_VERIFY(window->pageBuilt(0));
    QVERIFY(window->firstFrame->passed());
    QVERIFY(window->connectionSection->homePage);
    QCOMPARE(window->pages->widget(0), window->connectionSection->homePage.data());
    QCOMPARE(add->optionsList()->layout()->count(), 6);
    // Still on the add page, folded, with nothing to go back to.
    QCOMPARE(current(), 1);
    // Filling the list must not unfold it, and building Home must not switch to it.
    QVERIFY(add->optionsList()->isHidden());
    QVERIFY(window->pageHistory.isEmpty());
}

// A page asked for before the first frame is built then, and only then.
void TestMainWindow::pageAskedBeforeTheFirstFrameIsBuiltOnce()
{
    window = std::make_unique<MainWindow>();
    // Asks for Home while its deferred build is still due, so the page could be made twice.
    QWidget* home = window->ensurePage(OrvoUi::PageId::Home);
    QVERIFY(home);
    QVERIFY(!qobject_cast<PlaceholderPage*>(home));
    QVERIFY(window->connectionSection->homePage);
    AddConnectionPage* add = window->profilesSection->addPage;
    // Runs the deferred work directly, without showing the window. It must find Home built and
    // leave the same widget in place, while still filling the six options.
    window->finishStartup();
    QCOMPARE(window->pages->widget(0), home);
    QCOMPARE(WindowFixture::bootLines().count(QStringLiteral("pages: building home")), 1);
    QCOMPARE(add->optionsList()->layout()->count(), 6);
    // Unfolding them later finds them made, once.
    add->toggleOptions();
    QCOMPARE(add->optionsList()->layout()->count(), 6);
}

// Home built after start-up shows the state the connection part showed before it.
void TestMainWindow::homeBuiltLateShowsTheKnownState()
{
    window = std::make_unique<MainWindow>();
    QVERIFY(!window->connectionSection->homePage);
    // The state is set while there is no Home page to show it, so the section has to remember it
    // and apply it when the page is built.
    window->connectionSection->styleConnectCircle(kConnected);
    window->finishStartup();
    HomePage* home = window->connectionSection->homePage;
    QVERIFY(home);
    QCOMPARE(home->statusWord()->text(), QStringLiteral("Connected"));
    QCOMPARE(home->drawer()->serverNameLabel()->fullText(), QStringLiteral("ORVO"));
}

// A stored choice of off wins over the first-start default: the window opens on Home rather than
// the add page, and the share button at index 1 is made.
void TestMainWindow::simpleModeStoredOffWithoutServers()
{
    makeWindow(false);
    QVERIFY(!OrvoUi::simpleModeOn());
    QCOMPARE(current(), 0);
    QVERIFY(window->navButtons[1]);
}

void TestMainWindow::windowShape()
{
    makeWindow(false);
    QCOMPARE(window->windowTitle(), QStringLiteral("ORVO"));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    // The width is fixed at 380 by equal limits, while the height starts at 760 and may vary from
    // 740 to 800.
    QCOMPARE(window->size(), QSize(380, 760));
    QCOMPARE(window->minimumSize(), QSize(380, 740));
    QCOMPARE(window->maximumSize(), QSize(380, 800));
    QCOMPARE(window->caption->height(), 34);
    QCOMPARE(window->palette().color(QPalette::Window), QColor(10, 10, 11));
}

void TestMainWindow::constructorBootLog()
{
    makeWindow(false);
    // The comparison is exact, so a new boot line, a lost one or a changed order in the
    // constructor fails here. Only Home is built, and the log ends with the constructor's own last
    // line.
    const QStringList expected = {
        "ctor: enter",
        "lux8: clusterVariant=4",
        "ctor: pages registered",
        "pages: building home",
        "ctor: tray built",
        "ipc: creating socket",
        "ipc: connecting",
        "ipc: connectToServer called",
        "ipc: connectToServer returned",
        "ctor: ipc started",
        "ctor: done",
    };
    // A pipe that is not there may be reported while connecting, depending on the machine.
    QCOMPARE(WindowFixture::bootLines().filter(QRegularExpression("^(?!ipc: serviceDown entered$)")),
             expected);
    // The starting attempt number varies between runs, so only its range is checked, from 1 to
    // kMaxAttemptSeed inclusive.
    QVERIFY(window->state->attempt() >= 1 && window->state->attempt() <= InterfaceState::kMaxAttemptSeed);
}

void TestMainWindow::pushAndBack()
{
    makeWindow(false);
    // With true the page being left is remembered, so going from 0 to 5 stores 0 and not 5.
    window->showPage(5, true);
    QCOMPARE(current(), 5);
    QCOMPARE(window->pageHistory.entries(), QList<int>{0});
    window->goBack();
    QCOMPARE(current(), 0);
    QVERIFY(window->pageHistory.isEmpty());
    // With false nothing is remembered, so the next step back finds an empty history and falls
    // back to page 0.
    window->showPage(6, false);
    window->goBack(); // nothing remembered: home
    QCOMPARE(current(), 0);
}

void TestMainWindow::sixtyFivePushesKeepSixtyFour()
{
    makeWindow(false);
    // Each push stores the page being left. The pages shown run 5, 6, 5 and so on up to 5, so the
    // stored ones run 0, 5, 6, 5 and so on up to 6: 65 values. Dropping the oldest leaves 64, from
    // 5 to 6.
    for (int i = 0; i < 65; ++i)
        window->showPage(i % 2 ? 6 : 5, true);
    const QList<int>& entries = window->pageHistory.entries();
    QCOMPARE(entries.size(), 64);
    // The first push remembered page 0, the oldest: it is gone.
    QCOMPARE(entries.first(), 5);
    QCOMPARE(entries.last(), 6);
    QCOMPARE(current(), 5);
}

void TestMainWindow::pushToTheCurrentPageRecordsNothing()
{
    makeWindow(false);
    window->showPage(5, true);
    // Ends the fade of the first push. Otherwise it could still be running at the Stopped check
    // and hide whether the second push started one.
    window->settleNavigation();
    window->showPage(5, true);
    QCOMPARE(window->pageHistory.entries(), QList<int>{0});
    QCOMPARE(window->pageFadeAnimation->state(), QAbstractAnimation::Stopped);
    // The contrast case: a push to a different page does start the fade.
    window->showPage(6, true);
    QCOMPARE(window->pageFadeAnimation->state(), QAbstractAnimation::Running);
}

// Each row gives the page started from, the one asked for, the one that must appear and the
// history afterwards. A redirect to Home is still a push, so the page left is stored, except when
// Home was already current, as in the second row.
void TestMainWindow::simpleModeRedirects_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QList<int>>("history");
    QTest::newRow("share from add connection") << 1 << 17 << 0 << QList<int>{1};
    QTest::newRow("share result from home") << 0 << 21 << 0 << QList<int>{};
    QTest::newRow("full access share") << 3 << 22 << 0 << QList<int>{3};
    QTest::newRow("server setup is not redirected") << 0 << 13 << 13 << QList<int>{0};
}

void TestMainWindow::simpleModeRedirects()
{
    QFETCH(int, from);
    QFETCH(int, asked);
    makeWindow(true);
    // Reached without a push, so the history holds only what the second call adds.
    window->showPage(from, false);
    window->showPage(asked, true);
    QTEST(current(), "shown");
    QTEST(window->pageHistory.entries(), "history");
}

void TestMainWindow::barOnlyOnItsPages()
{
    makeWindow(false);
    QList<int> withBar;
    // Walks all the pages without pushing, and collects the indexes where the bar is left
    // unhidden, so a bar that appears on a wrong page fails as surely as one that is lacking.
    for (int page = 0; page < OrvoUi::kPageCount; ++page) {
        window->showPage(page, false);
        if (!window->bottomNav->isHidden()) withBar << page;
    }
    QCOMPARE(withBar, (QList<int>{0, 1, 3, 17}));
}

// Several pages may light the same button. A button of -1 means that none may be lit.
void TestMainWindow::navButtonsFollowThePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("button");
    QTest::newRow("home") << 0 << 0;
    QTest::newRow("share") << 17 << 1;
    QTest::newRow("log counts as settings") << 2 << 2;
    QTest::newRow("theme") << 28 << 2;
    QTest::newRow("server setup counts as add") << 13 << 3;
    QTest::newRow("connection hub selects none") << 5 << -1;
}

void TestMainWindow::navButtonsFollowThePage()
{
    QFETCH(int, page);
    QFETCH(int, button);
    makeWindow(false);
    window->show();
    // The window has to be on screen, because the indicator is compared with the laid-out
    // positions of the buttons.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Starting from Home would prove little in the rows that end there: an indicator that never
    // moved would pass.
    window->showPage(3, false); // the indicator starts away from home
    QCoreApplication::processEvents();
    window->settleNavigation();
    window->showPage(page, true);
    // All the buttons are checked, so the one lit before must also have been switched off.
    for (int i = 0; i < kNavButtonCount; ++i)
        QCOMPARE(window->navButtons[i]->property("orvoActive").toBool(), i == button);
    // Lets pending layout work run, then finishes the movement, so that the final geometry is
    // compared and not a moment on the way.
    QCoreApplication::processEvents();
    window->settleNavigation();
    // No selected button sends the indicator home.
    QToolButton* target = window->navButtons[button < 0 ? 0 : button];
    QCOMPARE(window->navIndicator->x(), target->x());
    QCOMPARE(window->navIndicator->width(), target->width());
}

void TestMainWindow::shownHookFillsTheSetupHint()
{
    makeWindow(false);
    window->ensurePage(13); // its build would take the label's place
    auto* hint = new QLabel(window.get());
    // The section is pointed at a plain label, so the test can read the text that showing page 13
    // writes, without relying on the real page's layout.
    window->provisioningSection->setupIntroLabel = hint;
    window->provisioningSection->pending.role = QStringLiteral("wireguard");
    window->showPage(13, true);
    QCOMPARE(hint->text(),
             QStringLiteral("Installing WireGuard on the server. Enter the SSH password to continue."));
    // Only the first letter differs, and that is enough to fall back to the general text.
    window->provisioningSection->pending.role = QStringLiteral("Wireguard"); // compared exactly
    // Page 13 is already current and nothing is pushed, yet the hint must be written again.
    window->showPage(13, false);
    QCOMPARE(hint->text(),
             QStringLiteral(
                 "You will need the server access data. Enter the server IP address and the password."));
}

void TestMainWindow::destroyedRowIsLoggedOnceAndForgotten()
{
    makeWindow(false);
    auto* row = new QFrame(window.get());
    row->setObjectName(QStringLiteral("someRow"));
    // Taken before the test row is added. The total must return to this number, not to zero, once
    // the row is gone.
    const qsizetype pageRows = window->rows.hoverRows.size(); // the built pages' own rows
    window->rows.registerHoverRow(row, [] {});
    window->rows.watchObject(row);
    // A second watch must add nothing, or the death would be logged twice and the count of 1 below
    // would fail.
    window->rows.watchObject(row); // watched once
    // Kept as a number, since the pointer may not be followed after the delete. From here on it
    // serves only as a key into the sets and as text in the log line.
    const quintptr address = quintptr(row);
    delete row;
    const QString line = QStringLiteral("uni217: death %1 name=someRow").arg(address);
    QCOMPARE(WindowFixture::bootLines().count(line), 1);
    QVERIFY(!window->rows.watchedObjects.contains(reinterpret_cast<QObject*>(address)));
    QVERIFY(window->rows.deadObjects.contains(reinterpret_cast<QObject*>(address)));
    QCOMPARE(window->rows.hoverRows.size(), pageRows);
    // A new object at a dead one's address is watched afresh.
    auto* again = new QFrame(window.get());
    // Whether the allocator hands out the same address again is left to chance, so the reuse is
    // staged by listing the new frame's address as dead.
    window->rows.deadObjects.insert(again);
    // Watching must clear the dead mark as well as add the object, so that the address stands in
    // one set only.
    window->rows.watchObject(again);
    QVERIFY(!window->rows.deadObjects.contains(again));
    QVERIFY(window->rows.watchedObjects.contains(again));
}

void TestMainWindow::startMinimizedHidesInTheFirstTurn()
{
    // Stored before the window is made, as with the mode.
    QSettings().setValue(QStringLiteral("startMinimized"), true);
    makeWindow(false);
    window->show();
    // The window does show at first. Hiding is left to the event loop, which the wait below runs,
    // so a check made right after show still finds it visible.
    QVERIFY(window->isVisible());
    QTRY_VERIFY(!window->isVisible());
}

QTEST_MAIN(TestMainWindow)
#include "test-main-window.moc"
