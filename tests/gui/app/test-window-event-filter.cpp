/*
 * Sends synthetic mouse events to a real MainWindow and checks what its event filter does with
 * rows, sheets, scroll areas, a text field and the window's own edges. init() gives each test a
 * fresh window with its pages built; a test then adds widgets under that window, registers rows
 * with window->rows where needed and plays a Gesture on them. Results are read back from the
 * clicks counter, style sheets, positions and sizes. The probe is installed once on the
 * application, before the first window exists, and stays there for the whole run.
 */
#include "gui/app/mainwindow.h"
#include "gui/base/theme-engine.h"
#include "gui/connection/connection-section.h"
#include "gui/profiles/pages/add-connection-page.h"
#include "gui/profiles/profiles-section.h"
#include "gui/widgets/click-frame.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/sheet-card.h"
#include "tests/gui/app/window-fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

using WindowFixture::send;

namespace {

// The tests compare this style sheet as text, so spacing counts too. They expect 26 while a row is
// pressed, 20 while the pointer is on it and 0 once the highlight is gone: veil(26) is built from
// rgba(250, 250, 250, 26).
QString veil(int alpha)
{
    return themed(QStringLiteral("QLabel#chevronSlot{background-color:rgba(250, 250, 250, %1);border:none;"
                                 "border-radius:12px;}")
                      .arg(alpha));
}

// A row as the row builders make it: a frame with its highlight label.
QFrame* makeRow(QWidget* parent, QLabel** chevron = nullptr)
{
    // A ClickFrame although the return type is QFrame; tests that set an action rely on this for
    // their static_cast.
    auto* row = new ClickFrame(parent);
    row->setFixedSize(300, 64);
    auto* slot = new QLabel(row);
    slot->setObjectName(QStringLiteral("chevronSlot"));
    if (chevron) *chevron = slot;
    return row;
}

// A gesture on one widget: press at (10, 10), then moves and the release
// relative to the press point, in global coordinates fixed at the press.
struct Gesture
{
    // The global start is taken once, before anything can move. A dragged sheet moves under the
    // pointer, and mapping the point again later would add the sheet's own travel to the gesture.
    explicit Gesture(QWidget* widget) : w(widget), start(widget->mapToGlobal(QPoint(10, 10)))
    {
        send(w, QEvent::MouseButtonPress, QPoint(10, 10), start);
    }
    // The offset counts from the press, not from the last move: moveTo(40) and then moveTo(2) ends
    // 2 px from the start, not 42. The local point stays at (10, 10), so the travel shows in the
    // global position alone.
    bool moveTo(int dy) { return send(w, QEvent::MouseMove, QPoint(10, 10), start + QPoint(0, dy)); }
    bool release(int dy = 0)
    {
        return send(w, QEvent::MouseButtonRelease, QPoint(10, 10), start + QPoint(0, dy));
    }
    QWidget* w;
    QPoint start;
};

// Installed on the application before the window's filter, so it sees only
// what the window's filter let through; it keeps those events from the
// native window, which in these tests has no real pointer behind it.
class NativeWindowProbe : public QObject
{
public:
    int passed = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // isWindowType() is true for QWindow objects and false for widgets, so a release sent
        // straight to a row is neither counted nor stopped here.
        if (!watched->isWindowType() || event->type() != QEvent::MouseButtonRelease) return false;
        ++passed;
        return true;
    }
};

} // namespace

// The window's event filter: rows, sheets, scroll gestures, fields, the frame.
class TestWindowEventFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowPressAndReleaseRunsOnce();
    void disabledRowRunsNothing();
    void rowWithoutSlotLightsUp();
    void namedRowDeletedUnderThePointer();
    void rowAtADeadAddressLightsUp();
    void sheetDrag_data();
    void sheetDrag();
    void sheetSettlesBackBelowTheThreshold();
    void rowInsideSheetIsClickable();
    void drawerIsLeftAlone();
    void scrollDragOrClick_data();
    void scrollDragOrClick();
    void keyFieldTakesTheClipboard();
    void captionDragMovesTheWindow();
    void bottomEdgeResizesWithinLimits();

private:
    // Members are destroyed in reverse order, so the folder is still there while the window and
    // the probe go.
    QTemporaryDir root;
    NativeWindowProbe probe;
    std::unique_ptr<MainWindow> window;
    // Callbacks that should run add 1, those that must not add 100. A total of 101 therefore means
    // that both ran, and 100 that the wrong one did.
    int clicks = 0;
};

void TestWindowEventFilter::initTestCase()
{
    QVERIFY(root.isValid());
    WindowFixture::prepare(root);
    // Qt calls the application filter installed last first, so a filter that a window installs
    // later gets each event before the probe does.
    qApp->installEventFilter(&probe);
}

void TestWindowEventFilter::init()
{
    WindowFixture::reset();
    // Must follow reset(), which empties the store, and precede the constructor, so that the value
    // is in place for whatever the window reads at its start.
    QSettings().setValue(QStringLiteral("simpleMode"), false);
    window = std::make_unique<MainWindow>();
    WindowFixture::buildPages(window.get());
    window->move(100, 100);
    window->show();
    // The native window exists from here on; the tests that send events to windowHandle() depend
    // on it.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    clicks = 0;
}

void TestWindowEventFilter::cleanup()
{
    // Also destroys the widgets a test parented to the window. Harmless when a test has already
    // reset the pointer itself.
    window.reset();
}

void TestWindowEventFilter::rowPressAndReleaseRunsOnce()
{
    QLabel* chevron = nullptr;
    QFrame* row = makeRow(window.get(), &chevron);
    row->show();
    static_cast<ClickFrame*>(row)->action = [this] { clicks += 100; }; // its own handler never runs
    window->rows.registerHoverRow(row, [this] { ++clicks; });
    // The constructor has already sent the press, so the next line sees the pressed state;
    // release() with no argument lets go at the same point.
    Gesture gesture(row);
    QCOMPARE(chevron->styleSheet(), veil(26));
    gesture.release();
    QCOMPARE(chevron->styleSheet(), veil(20));
    QCOMPARE(clicks, 1);
    // No real pointer is moved here, so the leave has to be sent by hand to end the hover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    QCOMPARE(chevron->styleSheet(), veil(0));
}

void TestWindowEventFilter::disabledRowRunsNothing()
{
    QLabel* chevron = nullptr;
    QFrame* row = makeRow(window.get(), &chevron);
    row->show();
    window->rows.registerHoverRow(row, [this] { ++clicks; });
    row->setEnabled(false);
    const QPoint global = row->mapToGlobal(QPoint(10, 10));
    // Gesture drops the result of its press, so both events are sent directly here. Both must
    // count as handled although the row's callback does not run.
    QVERIFY(send(row, QEvent::MouseButtonPress, QPoint(10, 10), global));
    QVERIFY(send(row, QEvent::MouseButtonRelease, QPoint(10, 10), global));
    QCOMPARE(clicks, 0);
    // Unset, not veil(0): a highlight that was set and then cleared would leave a style sheet
    // behind.
    QCOMPARE(chevron->styleSheet(), QString());
}

void TestWindowEventFilter::rowWithoutSlotLightsUp()
{
    // With no chevronSlot label to paint, the highlight shows as the row's lit property.
    // clearRowHover() must take it back without a leave event.
    auto* row = new QFrame(window.get());
    row->show();
    window->rows.registerHoverRow(row, [this] { ++clicks; });
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(row, &enter);
    QCOMPARE(row->property("lit").toBool(), true);
    window->clearRowHover();
    QCOMPARE(row->property("lit").toBool(), false);
}

// A page row deleted while the pointer is on it: its last events (the leave
// its children's deletion sends, the destroy event) come after destroyed().
void TestWindowEventFilter::namedRowDeletedUnderThePointer()
{
    auto* row = new QFrame(window.get());
    row->setObjectName(QStringLiteral("orvoRow"));
    row->setGeometry(20, 200, 300, 64);
    auto* label = new QLabel(QStringLiteral("row"), row);
    label->setGeometry(10, 10, 200, 40);
    row->show();
    // The move goes to the child label, so that deleting the row also deletes the widget right
    // under the pointer. The row is not registered; its object name is all that marks it.
    QTest::mouseMove(label, QPoint(20, 20));
    QTRY_VERIFY(row->styleSheet().contains(QLatin1String("rgba(250,250,250,20)")));
    // Kept for lookups in the two sets. After the delete it is compared as an address and must not
    // be dereferenced.
    QObject* const address = row;
    QVERIFY(window->rows.watchedObjects.contains(address));
    delete row;
    QVERIFY(!window->rows.watchedObjects.contains(address));
    QVERIFY(window->rows.deadObjects.contains(address));
    window.reset(); // disconnects what it still watches
}

// A new row at a dead row's address is watched and lit again.
void TestWindowEventFilter::rowAtADeadAddressLightsUp()
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("srvRow"));
    // Plants the address as dead instead of hoping that the allocator hands out a used one again.
    // It comes before setParent() and show(), so the row's first events inside the window already
    // meet the stale entry.
    window->rows.deadObjects.insert(row);
    row->setParent(window.get());
    row->show();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(row, &enter);
    QVERIFY(row->styleSheet().contains(QLatin1String("rgba(250,250,250,20)")));
    QVERIFY(window->rows.watchedObjects.contains(row));
}

void TestWindowEventFilter::sheetDrag_data()
{
    // cardY is the position during the drag, before the release. With a rest position of 400 and a
    // limit of 760, a pull of 40 gives 440, one of 600 would give 1000 and stops at 760, and one
    // of -50 would give 350 and stays at 400.
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("cardY");
    QTest::addColumn<int>("dismissed");
    QTest::newRow("6 px does nothing") << 6 << 400 << 0;
    QTest::newRow("40 px follows and dismisses") << 40 << 440 << 1;
    QTest::newRow("past the bottom stops at maxY") << 600 << 760 << 1;
    QTest::newRow("upwards never lifts it") << -50 << 400 << 0;
}

void TestWindowEventFilter::sheetDrag()
{
    QFETCH(int, dy);
    auto* overlay = new QWidget(window.get());
    overlay->setGeometry(window->rect());
    auto* card = new SheetCard(overlay);
    card->setGeometry(0, 400, 380, 360);
    card->restY = 400;
    card->maxY = 760;
    // A counter instead of a flag, so that a second dismissal for the same release would show.
    int dismissed = 0;
    card->onDismiss = [&dismissed] { ++dismissed; };
    overlay->show();
    overlay->raise();
    Gesture gesture(card);
    gesture.moveTo(dy);
    // Read before the release, because letting go can set the card moving again.
    QTEST(card->y(), "cardY");
    gesture.release(dy);
    QTEST(dismissed, "dismissed");
}

// The place of the release decides, not the farthest point reached. The card is pulled down 40 px,
// which would dismiss it if released there, but is let go at 2 px.
void TestWindowEventFilter::sheetSettlesBackBelowTheThreshold()
{
    auto* overlay = new QWidget(window.get());
    overlay->setGeometry(window->rect());
    auto* card = new SheetCard(overlay);
    card->setGeometry(0, 400, 380, 360);
    card->restY = 400;
    card->maxY = 760;
    bool dismissed = false;
    card->onDismiss = [&dismissed] { dismissed = true; };
    overlay->show();
    Gesture gesture(card);
    QVERIFY(gesture.moveTo(40));
    QCOMPARE(card->y(), 440);
    // Once the drag has begun, small offsets are followed too: 400 + 2 gives 402, though 2 px
    // straight from the press would not have started a drag.
    QVERIFY(gesture.moveTo(2));
    QCOMPARE(card->y(), 402);
    QVERIFY(gesture.release(2));
    QVERIFY(!dismissed);
    // The way back takes time, so the position is polled.
    QTRY_COMPARE(card->y(), 400);
}

void TestWindowEventFilter::rowInsideSheetIsClickable()
{
    auto* overlay = new QWidget(window.get());
    overlay->setGeometry(window->rect());
    auto* card = new SheetCard(overlay);
    card->setGeometry(0, 400, 380, 360);
    card->restY = 400;
    card->maxY = 760;
    card->onDismiss = [this] { clicks += 100; };
    QFrame* row = makeRow(card);
    window->rows.registerHoverRow(row, [this] { ++clicks; });
    overlay->show();
    Gesture gesture(row);
    gesture.moveTo(3); // a wobble, no drag
    QVERIFY(gesture.release(3));
    QCOMPARE(clicks, 1);
    QCOMPARE(card->y(), 400);
}

void TestWindowEventFilter::drawerIsLeftAlone()
{
    auto* drawer = new QWidget(window.get());
    drawer->setGeometry(0, 500, 380, 200);
    // Marks the widget as the drawer. Rows inside it keep their own mouse handling, even when they
    // are registered like this one.
    window->connectionSection->homeDrawer = drawer;
    QFrame* row = makeRow(drawer);
    int own = 0;
    static_cast<ClickFrame*>(row)->action = [&own] { ++own; };
    window->rows.registerHoverRow(row, [this] { ++clicks; });
    drawer->show();
    Gesture(row).release();
    // The row's own handler got both; the filter took neither.
    QCOMPARE(own, 1);
    QCOMPARE(clicks, 0);
}

void TestWindowEventFilter::scrollDragOrClick_data()
{
    // The 7 px case expects the full 7 px of scrolling; the distance needed to start the drag is
    // not taken off.
    QTest::addColumn<int>("travel");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("scrolled");
    QTest::newRow("5 px still clicks") << 5 << 1 << 0;
    QTest::newRow("7 px scrolls and does not click") << 7 << 0 << 7;
}

void TestWindowEventFilter::scrollDragOrClick()
{
    QFETCH(int, travel);
    auto* area = new QScrollArea(window.get());
    area->setGeometry(0, 100, 380, 500);
    // Created without a parent because setWidget() hands it to the scroll area.
    auto* body = new QWidget;
    body->setFixedSize(380, 2000);
    QLabel* chevron = nullptr;
    QFrame* row = makeRow(body, &chevron);
    // At 300 in the body and with the bar at 200, the row sits 100 px below the top of the
    // viewport, where a pointer could reach it.
    row->move(0, 300);
    area->setWidget(body);
    ::wearFadeScrollBar(window->toolkit, area);
    window->rows.registerHoverRow(row, [this] { ++clicks; });
    area->show();
    // A scroll bar clamps its value to its range, so this waits until the tall body is in place
    // and the area is shown.
    area->verticalScrollBar()->setValue(200);
    Gesture gesture(row);
    QCOMPARE(chevron->styleSheet(), veil(26));
    // Moving up pushes the content up and raises the bar's value: 7 px takes it from 200 to 207.
    gesture.moveTo(-travel);
    QCoreApplication::processEvents();
    if (travel > 6) QCOMPARE(chevron->styleSheet(), veil(0)); // the drag cleared the highlight
    // The release reaches the window's native object first, as a real one does;
    // the row gets it only when the window let it through.
    const QPoint at = gesture.start - QPoint(0, travel);
    // The counter grows if the window let the release through. After 5 px it does, and the row
    // gets its release and clicks; after 7 px the release is held back and the row gets none.
    const int before = probe.passed;
    send(window->windowHandle(), QEvent::MouseButtonRelease, window->mapFromGlobal(at), at);
    if (probe.passed > before) gesture.release(-travel);
    QTEST(clicks, "clicks");
    QFETCH(int, scrolled);
    QCOMPARE(area->verticalScrollBar()->value(), 200 + scrolled);
}

void TestWindowEventFilter::keyFieldTakesTheClipboard()
{
    // The add page's own field: the page takes the clipboard, not the window.
    QLineEdit* field = window->profilesSection->addPage->keyEdit();
    // The paste happens only into an empty field, and the text arrives trimmed of spaces and the
    // line break.
    field->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("  vless://example  \n"));
    send(field, QEvent::MouseButtonRelease, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QCOMPARE(field->text(), QStringLiteral("vless://example"));
    // The clipboard still holds the link, so this shows that a click leaves existing text alone.
    field->setText(QStringLiteral("typed"));
    send(field, QEvent::MouseButtonRelease, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
    QCOMPARE(field->text(), QStringLiteral("typed"));
}

void TestWindowEventFilter::captionDragMovesTheWindow()
{
    // Moving and resizing are handled on the native window, so the events go there and not to the
    // widget.
    QWindow* native = window->windowHandle();
    const QPoint start = window->pos();
    const QPoint grip(50, 10);
    QVERIFY(send(native, QEvent::MouseButtonPress, grip, window->mapToGlobal(grip)));
    QVERIFY(send(native, QEvent::MouseMove, grip, window->mapToGlobal(grip) + QPoint(30, 20)));
    QVERIFY(send(native, QEvent::MouseButtonRelease, grip, window->mapToGlobal(grip) + QPoint(30, 20)));
    QTRY_COMPARE(window->pos(), start + QPoint(30, 20));
}

void TestWindowEventFilter::bottomEdgeResizesWithinLimits()
{
    QWindow* native = window->windowHandle();
    // 3 px above the bottom of a window that is 760 px high, as the first move shows: 785 is 760 +
    // 25.
    const QPoint edge(100, 757);
    const QPoint global = window->mapToGlobal(edge);
    QVERIFY(send(native, QEvent::MouseButtonPress, edge, global));
    // Every move counts from the press, whose global point was taken before any resizing. 760 +
    // 300 would be 1060 and stops at 800; 760 - 300 would be 460 and stops at 740.
    QVERIFY(send(native, QEvent::MouseMove, edge, global + QPoint(0, 25)));
    QTRY_COMPARE(window->height(), 785);
    QVERIFY(send(native, QEvent::MouseMove, edge, global + QPoint(0, 300)));
    QTRY_COMPARE(window->height(), 800);
    QVERIFY(send(native, QEvent::MouseMove, edge, global - QPoint(0, 300)));
    QTRY_COMPARE(window->height(), 740);
    QVERIFY(send(native, QEvent::MouseButtonRelease, edge, global));
    QCOMPARE(window->width(), 380);
}

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWindowEventFilter)
#include "test-window-event-filter.moc"
