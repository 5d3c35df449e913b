// Connection control's pages offscreen: the home page's state display, the
// server drawer's geometry, gestures and rows, the bottom bar's tabs and the
// brand icon.
#include "gui/base/formatters.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/connection/pages/brand-icon.h"
#include "gui/connection/pages/drawer-row-delegate.h"
#include "gui/connection/pages/drawer-server-list.h"
#include "gui/connection/pages/home-page.h"
#include "gui/connection/pages/nav-bar.h"
#include "gui/connection/pages/server-drawer.h"
#include "gui/profiles/server-list-model.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/elide-label.h"
#include "gui/widgets/icon-button.h"
#include "gui/widgets/lux-indicator.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/lux-word.h"
#include "gui/widgets/state-layer.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <QTest>

namespace {

// At a global point: the drawer moves under the pointer while it is dragged.
void mouseAt(QWidget* target, QEvent::Type type, QPoint global)
{
    // The local position is worked out anew for each event from where the target stands at that
    // moment, while the global one stays as the caller gave it. With a fixed local point, a drawer
    // that had already grown would see the pointer jump.
    const QPointF local = target->mapFromGlobal(QPointF(global));
    // These follow Qt's convention: a release no longer counts its own button among the held ones,
    // and a move names no button of its own but still reports the left one as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The counterpart of mouseAt() for targets that stay put: the caller gives a point in the target's
// own coordinates and the global one follows from it.
void mouse(QWidget* target, QEvent::Type type, QPoint local)
{
    const QPointF global = target->mapToGlobal(QPointF(local));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// No move is sent between press and release, so the target sees a tap and not a drag. sendEvent()
// is synchronous, so handlers have run when this returns.
void click(QWidget* target, QPoint at)
{
    mouse(target, QEvent::MouseButtonPress, at);
    mouse(target, QEvent::MouseButtonRelease, at);
}

void click(QWidget* target)
{
    click(target, target->rect().center());
}

// True while a QPropertyAnimation is a direct child of the drawer. The waits built on this end
// only once the animation object is gone, so it has to be deleted when it finishes; animations
// owned by widgets deeper down do not count.
bool animating(QWidget* drawer)
{
    return !drawer->findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
}

// The second entry carries the current flag, which is why the tests expect row 1 to be the current
// one. The function itself is handed to setServers(), which takes a source of rows to call and not
// a finished list.
QList<DrawerServer> twoServers()
{
    return {{"/s/a.json", "Alpha", "192.0.2.1", false}, {"/s/b.json", "Server 2", "192.0.2.2", true}};
}

} // namespace

// Each test builds its own page or bar, so the tests share nothing but the theme globals set in
// initTestCase(). Functions ending in _data feed their rows to the test of the same name.
class TestConnectionPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stateDisplay_data();
    void stateDisplay();
    void disconnectedResetsTheTiles();
    void drawerOpensToThePageAndFollowsResizes();
    void dragIsClampedAndReleaseSettles();
    void tapToggles();
    void headPassesPressesToTheDrawer();
    void rowsPickAndOpenCards();
    void rowsArePainted();
    void emptyListHasNoCurrentRow();
    void navBarTabs_data();
    void navBarTabs();
    void litTabRepaintsItsIcon();
    void unlitTabDrawsItsRestingIcon_data();
    void unlitTabDrawsItsRestingIcon();
    void brandIconFallsBackToTheShield();
};

void TestConnectionPages::initTestCase()
{
    // The tests compare against fixed dark theme colours, so both globals have to be set before
    // the first widget is built.
    lightTheme = false;
    activePalette = &kDarkPalette;
}

// The state numbers are the ones showState() takes. Only state 3 gives the tiles the bright
// colour; both busy states share the muted one with "Disconnected".
void TestConnectionPages::stateDisplay_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("tileColour");
    QTest::newRow("disconnected") << 0 << "Disconnected"
                                  << "#A1A1AA";
    QTest::newRow("connecting") << 1 << "Connecting…"
                                << "#A1A1AA";
    QTest::newRow("disconnecting") << 2 << "Disconnecting…"
                                   << "#A1A1AA";
    QTest::newRow("connected") << 3 << "Connected"
                               << "#FAFAFA";
}

void TestConnectionPages::stateDisplay()
{
    QFETCH(int, state);
    QFETCH(QString, word);
    QFETCH(QString, tileColour);
    HomePage page(4);
    // Going through "Connected" first makes rows 0 to 2 test a real change away from the bright
    // tiles. Without it, a page that starts out muted would pass even if showState() left the
    // tiles alone. Row 3 checks that showing the same state twice does no harm.
    page.showState(3);
    page.showState(state);
    QCOMPARE(page.statusWord()->text(), word);
    QCOMPARE(page.connectOrb()->state(), state);
    // The expected text goes through themed() as well, so it gets the same treatment as a themed
    // style sheet. Only the start is compared, which leaves the tiles free to add font rules after
    // the colour.
    const QString expected = themed(QStringLiteral("color:%1;").arg(tileColour));
    for (QLabel* value : {page.uptimeValue(), page.rxValue(), page.txValue()})
        QVERIFY2(value->styleSheet().startsWith(expected), qPrintable(value->styleSheet()));
}

// Only "Disconnected" zeroes the tiles; the busy states keep what they show.
void TestConnectionPages::disconnectedResetsTheTiles()
{
    HomePage page(1);
    page.showState(3);
    page.setUptime(QStringLiteral("01:02:03"));
    page.setTraffic(2048, 4096);
    QCOMPARE(page.rxValue()->text(), formatBytesRich(2048));
    // State 2 is a busy state, so the uptime has to survive it; the change to state 0 that follows
    // is what clears all three tiles.
    page.showState(2);
    QCOMPARE(page.uptimeValue()->text(), QStringLiteral("01:02:03"));
    page.showState(0);
    QCOMPARE(page.uptimeValue()->text(), QStringLiteral("00:00:00"));
    QCOMPARE(page.rxValue()->text(), formatBytesRich(0));
    QCOMPARE(page.txValue()->text(), formatBytesRich(0));
}

void TestConnectionPages::drawerOpensToThePageAndFollowsResizes()
{
    // The expected heights fit the page height less a rounded tenth plus 21: 700 - 70 + 21 = 651.
    // For 605 the tenth is 60.5, taken as 61, which gives 565; rounding down would give 566.
    QCOMPARE(ServerDrawer::openHeight(700), 651);
    QCOMPARE(ServerDrawer::openHeight(605), 565); // 60.5 rounds away from zero
    HomePage page(4);
    page.resize(380, 700);
    page.show();
    // The page lays its drawer out from its first size on, unasked.
    ServerDrawer* drawer = page.drawer();
    // Closed, the drawer is 143 high and sits on the page's bottom edge: 700 - 143 = 557.
    QCOMPARE(drawer->geometry(), QRect(0, 557, 380, 143));
    drawer->animateDrawer(true);
    // The head's controls swap as soon as opening begins, so this is checked before the wait.
    // isVisibleTo() asks about the drawer only and does not depend on the window being on screen.
    QVERIFY(drawer->protocolButton()->isVisibleTo(drawer));
    QVERIFY(!drawer->serverChevron()->isVisibleTo(drawer));
    QTRY_VERIFY(!animating(drawer));
    QCOMPARE(drawer->geometry(), QRect(0, 49, 380, 651));
    page.resize(380, 800);
    // An open drawer takes its new size within the resize, with no animation to wait for: 800 - 80
    // + 21 = 741, which leaves 59 above it.
    QCOMPARE(drawer->geometry(), QRect(0, 800 - 741, 380, 741));
    drawer->animateDrawer(false);
    QTRY_VERIFY(!animating(drawer));
    QCOMPARE(drawer->geometry(), QRect(0, 657, 380, 143));
    QVERIFY(!drawer->protocolButton()->isVisibleTo(drawer));
    QVERIFY(drawer->serverChevron()->isVisibleTo(drawer));
}

void TestConnectionPages::dragIsClampedAndReleaseSettles()
{
    HomePage page(4);
    page.resize(380, 760);
    page.show();
    ServerDrawer* drawer = page.drawer();
    drawer->layoutDrawer();
    // The start is kept as a global point, because the drawer's own coordinates shift as soon as
    // the drag changes its height.
    const QPoint start = drawer->mapToGlobal(QPoint(190, 20));
    mouseAt(drawer, QEvent::MouseButtonPress, start);
    mouseAt(drawer, QEvent::MouseMove, start - QPoint(0, 1000));
    // From 143, a pull of 1000 would give 1143, but a drag stops at 585. That is less than the 705
    // the drawer settles at when open on a page of 760, so the last stretch is left to the
    // animation after the release.
    QCOMPARE(drawer->height(), 585);
    // QRect::bottom() is the last row inside the rectangle, so 759 means flush with a page 760
    // high. The drag has to move the top edge only.
    QCOMPARE(drawer->geometry().bottom(), 759);
    mouseAt(drawer, QEvent::MouseMove, start + QPoint(0, 400));
    QCOMPARE(drawer->height(), 143);
    // 200 above the start lies between both limits, at 143 + 200 = 343, and a release there has to
    // open the drawer rather than drop it back.
    mouseAt(drawer, QEvent::MouseMove, start - QPoint(0, 200));
    mouseAt(drawer, QEvent::MouseButtonRelease, start - QPoint(0, 200));
    QVERIFY(drawer->isExpanded());
    QTRY_VERIFY(!animating(drawer));
    QCOMPARE(drawer->height(), ServerDrawer::openHeight(760));
}

void TestConnectionPages::tapToggles()
{
    HomePage page(4);
    page.resize(380, 760);
    page.show();
    ServerDrawer* drawer = page.drawer();
    drawer->layoutDrawer();
    // The event goes straight to the drawer, whatever child lies under its centre. isExpanded()
    // changes with the tap itself; the wait before the second tap lets the opening finish first.
    click(drawer);
    QVERIFY(drawer->isExpanded());
    QTRY_VERIFY(!animating(drawer));
    click(drawer);
    QVERIFY(!drawer->isExpanded());
}

// Captions and head labels let presses through to the drawer; the controls keep theirs.
void TestConnectionPages::headPassesPressesToTheDrawer()
{
    HomePage page(4);
    ServerDrawer* d = page.drawer();
    QVERIFY(d->serverNameLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(d->serverSubtitleLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(d->protocolButtonLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!d->protocolButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!d->listContainer()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(d->watched.data(), static_cast<QWidget*>(d->serverNameLabel()));
}

void TestConnectionPages::rowsPickAndOpenCards()
{
    HomePage page(4);
    page.resize(380, 760);
    page.show();
    ServerDrawer* drawer = page.drawer();
    QStringList picked, cards;
    drawer->onPick = [&](const QString& path) { picked << path; };
    drawer->onGear = [&](const QString& path) { cards << path; };
    drawer->setServers(twoServers);
    DrawerServerList* list = drawer->listView();
    // Rows are made when the drawer opens.
    QCOMPARE(list->model()->rowCount(), 0);
    drawer->animateDrawer(true);
    QTRY_VERIFY(!animating(drawer));
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->rowRect(0).height(), 72);
    QCOMPARE(drawer->currentRow(), 1);
    const ServerListRow current = drawer->rows()->entries()[1];
    QCOMPARE(current.name, QStringLiteral("Server 2"));
    QCOMPARE(current.subtitle, QStringLiteral("192.0.2.2"));
    // Item views take their mouse events on the viewport, and the row and gear rectangles are in
    // its coordinates.
    QWidget* port = list->viewport();
    click(port, list->rowRect(0).center());
    QCOMPARE(picked, QStringList{"/s/a.json"});
    click(port, list->gearRect(0).center());
    QCOMPARE(cards, QStringList{"/s/a.json"});
    // The gear lies within the row, so its click must open the card without picking the server as
    // well.
    QCOMPARE(picked.size(), 1);
    // A press that leaves the row picks nothing.
    mouse(port, QEvent::MouseButtonPress, list->rowRect(0).center());
    mouse(port, QEvent::MouseButtonRelease, list->rowRect(1).center());
    QCOMPARE(picked.size(), 1);
    // The pointer on a row lights its radio mark; on the gear, the gear alone.
    mouse(port, QEvent::MouseMove, list->rowRect(0).center());
    QCOMPARE(list->hoveredRow(), 0);
    QVERIFY(!list->isGearHovered());
    // The end value is the animation's target and is set when the fade starts, so the hover state
    // can be checked without waiting for it to run.
    QCOMPARE(list->rowLayer()->hoverAnimation()->endValue().toDouble(), 1.0);
    mouse(port, QEvent::MouseMove, list->gearRect(0).center());
    QVERIFY(list->isGearHovered());
    QCOMPARE(list->rowLayer()->hoverAnimation()->endValue().toDouble(), 0.0);
    QCOMPARE(list->gearLayer()->hoverAnimation()->endValue().toDouble(), 1.0);
    // The current row shows no overlay.
    mouse(port, QEvent::MouseMove, list->rowRect(1).center());
    QCOMPARE(list->rowLayer()->hoverAnimation()->endValue().toDouble(), 0.0);
    // The current row's texts change in place.
    drawer->setCurrentRowTexts(QStringLiteral("Renamed"), QStringLiteral("192.0.2.9"));
    QCOMPARE(drawer->rows()->entries()[1].name, QStringLiteral("Renamed"));
    QCOMPARE(drawer->rows()->entries()[1].subtitle, QStringLiteral("192.0.2.9"));
    // A new list replaces the rows at once while open.
    drawer->setServers([] { return QList<DrawerServer>{{"/s/c.json", "Gamma", QString(), false}}; });
    QCOMPARE(list->model()->rowCount(), 1);
    // The only new entry is not flagged as current, so the earlier index 1 must not outlive the
    // list it belonged to.
    QCOMPARE(drawer->currentRow(), -1);
}

// The painted rows look like the widget rows did: radio mark, halo on the
// current one, texts in their colours.
void TestConnectionPages::rowsArePainted()
{
    HomePage page(4);
    page.resize(380, 760);
    page.show();
    ServerDrawer* drawer = page.drawer();
    drawer->setServers(twoServers);
    drawer->animateDrawer(true);
    QTRY_VERIFY(!animating(drawer));
    DrawerServerList* list = drawer->listView();
    const QImage image = list->viewport()->grab().toImage();
    // Counts the pixels that are not fully transparent. This tells painted marks from empty space
    // only as long as the viewport leaves its background clear. QRect's right() and bottom() are
    // inclusive, hence the <= in both loops.
    const auto inked = [&image](const QRect& rect) {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) ++count;
        return count;
    };
    const QRect row = list->rowRect(0);
    QVERIFY(inked(DrawerRowDelegate::radioRect(row)) > 20);
    QVERIFY(inked(QRect(row.left() + 52, row.top() + 14, 60, 22)) > 20);
    // Trimming 12 from each side leaves the middle of the gear's area, where the icon itself has
    // to be.
    QVERIFY(inked(DrawerRowDelegate::gearRect(row).adjusted(12, 12, -12, -12)) > 20);
    // The halo spreads past the current row's radio mark.
    const QRect radio = DrawerRowDelegate::radioRect(list->rowRect(1));
    // Both strips are 6 wide and start just right of their radio mark, one beside the current row
    // and one beside the other. In a row 72 high, the 24 from offset 24 is the middle third.
    // Comparing the two shows the halo without fixing its exact strength.
    QVERIFY(inked(QRect(radio.right() + 2, radio.top(), 6, radio.height())) >
            inked(QRect(DrawerRowDelegate::radioRect(row).right() + 2, row.top() + 24, 6, 24)));
}

void TestConnectionPages::emptyListHasNoCurrentRow()
{
    HomePage page(4);
    page.drawer()->setServers({});
    QCOMPARE(page.drawer()->rows()->rowCount(), 0);
    // -1 stands for no current row, the same answer as for a list in which no server is flagged.
    QCOMPARE(page.drawer()->currentRow(), -1);
}

void TestConnectionPages::navBarTabs_data()
{
    QTest::addColumn<bool>("withShare");
    QTest::addColumn<int>("tabs");
    QTest::newRow("full") << true << 4;
    QTest::newRow("simple mode") << false << 3;
}

void TestConnectionPages::navBarTabs()
{
    QFETCH(bool, withShare);
    QFETCH(int, tabs);
    // The first list holds the page numbers that onTab reports, in slot order. Without the share
    // tab slot 1 stays null and the other tabs keep their slots, so the loops below test each
    // pointer before using it.
    NavBar bar({0, 17, 3, 1}, {0, 25, 3, 13}, withShare);
    QList<int> opened;
    bar.onTab = [&](int page) { opened << page; };
    bar.resize(381, 64);
    bar.show();
    QCOMPARE(bar.tabCount(), tabs);
    QCOMPARE(bar.tab(1) != nullptr, withShare);
    // The division drops the remainder: 381 / 4 = 95 and 381 / 3 = 127.
    QCOMPARE(bar.indicator()->width(), 381 / tabs);
    QCOMPARE(bar.indicator()->height(), 6);
    QCOMPARE(bar.tab(0)->text(), QStringLiteral("HOME"));
    for (int i = 0; i < NavBar::kTabs; ++i)
        if (bar.tab(i)) bar.tab(i)->click();
    QCOMPARE(opened, withShare ? QList<int>({0, 17, 3, 1}) : QList<int>({0, 3, 1}));
    // Four tabs of 95 leave one pixel of the 381 over, which the layout may give to any of them,
    // so a difference of one is accepted.
    for (int i = 0; i < NavBar::kTabs; ++i)
        if (bar.tab(i)) QVERIFY(qAbs(bar.tab(i)->width() - 381 / tabs) <= 1);
}

void TestConnectionPages::litTabRepaintsItsIcon()
{
    NavBar bar({0, 17, 3, 1}, {0, 25, 3, 13}, true);
    NavTab* tab = bar.tab(2);
    // A QIcon's cache key changes when its content is replaced, which shows that setting the
    // property alone made the tab draw a new icon, with no paint in between.
    const qint64 before = tab->icon().cacheKey();
    tab->setProperty("orvoActive", true);
    QVERIFY(tab->icon().cacheKey() != before);
    const QImage lit = tab->icon().pixmap(52, 52).toImage();
    const QColor accent(QString::fromLatin1(activePalette->accentLight));
    bool found = false;
    for (int y = 0; y < lit.height() && !found; ++y)
        for (int x = 0; x < lit.width() && !found; ++x) {
            const QColor c = lit.pixelColor(x, y);
            // Only fully opaque pixels count, since the smoothed edges of the drawing are blended
            // and need not match the accent exactly.
            found = c.alpha() == 255 && c.red() == accent.red() && c.green() == accent.green() &&
                    c.blue() == accent.blue();
        }
    QVERIFY(found);
}

namespace {

// QColor::rgb() leaves the alpha out, so the wanted colour's own alpha plays no part; the pixel's
// is checked separately.
bool hasOpaquePixelOf(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && c.rgb() == colour.rgb()) return true;
        }
    return false;
}

} // namespace

void TestConnectionPages::unlitTabDrawsItsRestingIcon_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("grabbed while hidden") << false;
}

// The resting icon is drawn late; a tab nobody lights must still show it, at
// the size it had before.
void TestConnectionPages::unlitTabDrawsItsRestingIcon()
{
    QFETCH(bool, shown);
    NavBar bar({0, 17, 3, 1}, {0, 25, 3, 13}, true);
    NavTab* tab = bar.tab(2);
    // Taken before anything is painted, to show that drawing the icon late does not change the
    // tab's size and shift the bar's layout.
    const QSize hint = tab->sizeHint();
    if (shown) {
        bar.show();
        // show() alone paints nothing yet; the icon can be expected only after the window has been
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
    } else {
        // grab() renders the bar and its tabs without showing them, so the icon has to turn up on
        // this path too.
        bar.grab();
    }
    QCOMPARE(tab->sizeHint(), hint);
    // 161, 161, 170 is #A1A1AA in decimal, the same muted grey the home page's tiles use.
    QVERIFY(hasOpaquePixelOf(tab->icon().pixmap(52, 52).toImage(), tc(QColor(161, 161, 170))));
}

void TestConnectionPages::brandIconFallsBackToTheShield()
{
    QTemporaryDir folder;
    // The folder is still empty here, so the drawn shield has to come back: grey near its middle
    // and transparent in the corner.
    const QImage shield = brandIconFrom(folder.path()).pixmap(64, 64).toImage();
    QCOMPARE(shield.pixelColor(32, 30), tc(QColor(154, 154, 163)));
    QCOMPARE(shield.pixelColor(2, 2).alpha(), 0);
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(folder.filePath("orvo-icon.png")));
    // The corner pixel settles it: the shield leaves (2, 2) transparent, so red there can only
    // come from the saved file. The icon is asked for again because the file did not exist at the
    // first call.
    QCOMPARE(brandIconFrom(folder.path()).pixmap(64, 64).toImage().pixelColor(2, 2), QColor(Qt::red));
}

// The pages are widgets and need a full QApplication, which this main provides. The moc output
// comes after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestConnectionPages)
#include "test-connection-pages.moc"
