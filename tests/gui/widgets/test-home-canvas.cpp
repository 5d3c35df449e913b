/*
 * Drives the animated backdrop and the bottom drawer as live widgets and compares their state,
 * callbacks, log lines and painted pixels. Mouse events are built by hand and sent straight to the
 * drawer, while Gestures puts recorders in place of its callbacks and of the toolkit's log sink.
 * The backdrop reads its time through an overridden clock, so each step of its motion can be
 * worked out exactly. The theme and the log sink are shared by the whole process, so both are put
 * back once a test is done with them.
 */
#include "gui/widgets/drawer-frame.h"
#include "gui/widgets/home-canvas.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/toolkit-log.h"
#include "gui/widgets/visible-timer.h"
#include "widget-test-support.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTest>

namespace {

// A canvas on a clock the test sets.
class ClockedCanvas : public HomeCanvas
{
public:
    using HomeCanvas::HomeCanvas;
    // In milliseconds. Set it before a tick; at 0 the first tick sees no time gone by.
    qint64 now = 0;

protected:
    qint64 elapsedMs() const override { return now; }
};

// Sends a mouse event at a global y; the drawer works in global coordinates.
void mouse(DrawerFrame* drawer, QEvent::Type type, int globalY, Qt::MouseButton button = Qt::LeftButton)
{
    // Only x comes from the drawer. The height is the caller's and the local point is derived from
    // it, so the two agree even for heights far off the drawer, such as -2000.
    const QPointF global(drawer->mapToGlobal(QPoint(50, 0)).x(), globalY);
    const QPointF local = drawer->mapFromGlobal(global);
    // Qt reports the buttons still down after the event, so a release of the only button carries
    // none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // A move is not caused by a button, so it names none and tells of the held one through the
    // button set alone.
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(drawer, &event);
}

// Records the drawer's callbacks and log lines.
struct Gestures
{
    QStringList calls;
    QStringList log;

    // The lambdas hold this object's address, so it must stay in place and outlive the events sent
    // to the drawer.
    explicit Gestures(DrawerFrame* drawer)
    {
        drawer->onTap = [this] { calls << QStringLiteral("tap"); };
        drawer->onPress = [this](int h) { calls << QStringLiteral("press %1").arg(h); };
        drawer->onDrag = [this](int h) { calls << QStringLiteral("drag %1").arg(h); };
        drawer->onRelease = [this](bool up) {
            calls << QStringLiteral("release %1").arg(up ? "up" : "down");
        };
        setToolkitLogSink([this](const QString& line) { log << line; });
    }
    // The sink serves the whole process. Left in place it would append later lines to a destroyed
    // list.
    ~Gestures() { setToolkitLogSink({}); }
};

// Counts enter and leave events.
class HoverCounter : public QObject
{
public:
    int enters = 0;
    int leaves = 0;

protected:
    // Returning false lets the watched widget handle the event as usual; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter) ++enters;
        if (event->type() == QEvent::Leave) ++leaves;
        return false;
    }
};

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot with the same name plus
// _data, and calls cleanup after each row. Renaming a test without its _data partner cuts it off
// from its rows.
class TestHomeCanvas : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { WidgetTest::setTheme(false); }
    void onlyDriftingVariantsTick_data();
    void onlyDriftingVariantsTick();
    void tickFollowsRealTime();
    void variantsPaintApart();
    void drawerGestures_data();
    void drawerGestures();
    void dragLogsOncePerDrag();
    void rightButtonOnlyLogs();
    void watchedChildHover();
    void drawerShape();
};

void TestHomeCanvas::onlyDriftingVariantsTick_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<bool>("ticks");
    // 10 stands just past the two ticking variants, so the check also covers a number above them.
    for (int v : {0, 1, 2, 3, 4, 5, 6, 7, 10})
        QTest::addRow("%d", v) << v << false;
    QTest::newRow("8") << 8 << true;
    QTest::newRow("9") << 9 << true;
}

void TestHomeCanvas::onlyDriftingVariantsTick()
{
    QFETCH(int, variant);
    QFETCH(bool, ticks);
    HomeCanvas canvas(variant);
    QCOMPARE(canvas.timer() != nullptr, ticks);
    // The other variants have no timer at all, and the checks below would go through a null
    // pointer.
    if (!ticks) return;
    QCOMPARE(canvas.timer()->interval(), 16);
    QCOMPARE(canvas.timer()->timerType(), Qt::PreciseTimer);
    QVERIFY(canvas.timer()->isWanted());
}

void TestHomeCanvas::tickFollowsRealTime()
{
    ClockedCanvas canvas(8);
    // No time elapsed: one nominal frame.
    canvas.homeCanvasTick();
    // Phase gains 0.52 and drift 0.11 a second. A nominal frame is 16 ms, so the first tick adds
    // 0.00832 and 0.00176.
    QVERIFY(std::abs(canvas.phase - 0.52 * 0.016) < 1e-12);
    QVERIFY(std::abs(canvas.drift - 0.11 * 0.016) < 1e-12);
    // A late frame moves as far as the time it took.
    canvas.now = 1000;
    canvas.homeCanvasTick();
    QVERIFY(std::abs(canvas.drift - 0.11 * 1.016) < 1e-12);
    canvas.now = 10000;
    canvas.homeCanvasTick();
    QVERIFY(canvas.drift < 1);
    // 10.016 s in total make 1.10176, and drift wraps at 1 by subtraction, leaving 0.10176 and not
    // 0.
    QVERIFY(std::abs(canvas.drift - (0.11 * 10.016 - 1)) < 1e-9);
    canvas.phase = 6.28;
    canvas.now = 10100;
    canvas.homeCanvasTick();
    // 100 ms add 0.052, giving 6.332. The wrap takes off 6.283, not an exact double pi, so 0.049
    // is left.
    QVERIFY(std::abs(canvas.phase - (6.28 + 0.052 - 6.283)) < 1e-9);
}

void TestHomeCanvas::variantsPaintApart()
{
    // Each call paints a new canvas that has never ticked, so two pictures differ only by variant
    // or theme.
    const auto render = [](int variant) {
        HomeCanvas canvas(variant);
        canvas.resize(360, 640);
        return WidgetTest::paintAlone(&canvas);
    };
    // Variant 4's extra top glow brightens the top centre over variant 0.
    const QImage four = render(4);
    const QImage zero = render(0);
    QVERIFY(qGray(WidgetTest::pixelAt(four, 180, 83).rgb()) >
            qGray(WidgetTest::pixelAt(zero, 180, 83).rgb()) + 3);
    QVERIFY(render(2) != zero);
    // Variant 5 has to match variant 0 pixel for pixel, while variant 2 must not.
    QVERIFY(render(5) == zero);
    // Opaque everywhere, darker at the vignetted corners than in the middle.
    QCOMPARE(WidgetTest::pixelAt(four, 0, 639).alpha(), 255);
    QVERIFY(qGray(WidgetTest::pixelAt(four, 0, 639).rgb()) <=
            qGray(WidgetTest::pixelAt(four, 180, 320).rgb()));
    WidgetTest::setTheme(true);
    QVERIFY(render(4) != four);
}

void TestHomeCanvas::drawerGestures_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("releaseAt");
    QTest::addColumn<QStringList>("calls");
    // The distance comes from the platform, so the tap row stays one pixel short of it whatever it
    // is. The drag rows count a 10 px move as a drag and so rely on a distance of at most 10.
    const int d = QApplication::startDragDistance();
    QTest::newRow("tap") << QList<int>{500 - (d - 1)} << 500 - (d - 1) << QStringList{"press 143", "tap"};
    // The drag height is the height at the press plus the way up: 143 + (500 - 490) = 153, then
    // 143 + (500 - 400) = 243.
    QTest::newRow("drag up") << QList<int>{490, 400} << 400
                             << QStringList{"press 143", "drag 153", "drag 243", "release up"};
    // The direction is judged by where the release falls against the press, not by how far the
    // drag went, and level counts as down.
    QTest::newRow("released at the press height")
        << QList<int>{450} << 500 << QStringList{"press 143", "drag 193", "release down"};
    // 143 + 2500 would be 2643, but the height stops at 585 on this page. The next row shows the
    // lower stop, the starting 143.
    QTest::newRow("far above") << QList<int>{-2000} << -2000
                               << QStringList{"press 143", "drag 585", "release up"};
    QTest::newRow("far below") << QList<int>{3000} << 3000
                               << QStringList{"press 143", "drag 143", "release down"};
}

void TestHomeCanvas::drawerGestures()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, releaseAt);
    QFETCH(QStringList, calls);
    QWidget page;
    page.resize(360, 640);
    auto* drawer = new DrawerFrame(&page);
    drawer->setGeometry(0, 640 - 143, 360, 143);
    page.show();
    QCOMPARE(drawer->height(), 143);
    Gestures gestures(drawer);
    mouse(drawer, QEvent::MouseButtonPress, 500);
    for (int y : moves)
        mouse(drawer, QEvent::MouseMove, y);
    mouse(drawer, QEvent::MouseButtonRelease, releaseAt);
    QCOMPARE(gestures.calls, calls);
    QVERIFY(!drawer->isPressed());
    // A mouse grab left behind would keep sending later input to the drawer.
    QVERIFY(QWidget::mouseGrabber() == nullptr);
}

void TestHomeCanvas::dragLogsOncePerDrag()
{
    QWidget page;
    auto* drawer = new DrawerFrame(&page);
    page.show();
    Gestures gestures(drawer);
    mouse(drawer, QEvent::MouseButtonPress, 500);
    for (int y = 499; y > 300; --y)
        mouse(drawer, QEvent::MouseMove, y);
    mouse(drawer, QEvent::MouseButtonRelease, 300);
    QCOMPARE(gestures.log, (QStringList{"drawer: press", "drawer: move", "drawer: release"}));
    // The loop makes 199 moves, 1 to 199 px from the press. Those at or past the drag distance
    // report, 200 minus it, and the press and release add two: 192 calls for a distance of 10. The
    // log still holds a single move line.
    QCOMPARE(gestures.calls.count(), 2 + 200 - QApplication::startDragDistance());
}

void TestHomeCanvas::rightButtonOnlyLogs()
{
    QWidget page;
    auto* drawer = new DrawerFrame(&page);
    page.show();
    Gestures gestures(drawer);
    mouse(drawer, QEvent::MouseButtonPress, 500, Qt::RightButton);
    mouse(drawer, QEvent::MouseMove, 300, Qt::RightButton);
    mouse(drawer, QEvent::MouseButtonRelease, 300, Qt::RightButton);
    // The press is logged before the button matters; the move and release after it leave no trace.
    QCOMPARE(gestures.log, QStringList{"drawer: press"});
    QVERIFY(gestures.calls.isEmpty());
    QVERIFY(!drawer->isPressed());
}

void TestHomeCanvas::watchedChildHover()
{
    QWidget page;
    page.resize(360, 640);
    auto* drawer = new DrawerFrame(&page);
    drawer->setGeometry(0, 497, 360, 143);
    auto* name = new QLabel(QStringLiteral("Frankfurt"), drawer);
    name->setGeometry(20, 40, 200, 30);
    HoverCounter counter;
    name->installEventFilter(&counter);
    drawer->watched = name;
    page.show();
    // Hover moves go to the drawer, never to the label, so the label's enter and leave events must
    // come from the drawer.
    const auto moveTo = [drawer](QPoint p) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), drawer->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(drawer, &event);
    };
    moveTo(QPoint(5, 5));
    QCOMPARE(counter.enters, 0);
    // The label covers x 20 to 219 and y 40 to 69. Both points lie inside, and the second must not
    // enter it again.
    moveTo(QPoint(50, 50));
    moveTo(QPoint(60, 52));
    QCOMPARE(counter.enters, 1);
    QVERIFY(drawer->watchedHovered);
    moveTo(QPoint(300, 50));
    QCOMPARE(counter.leaves, 1);
    // Back inside first, so that leaving the drawer itself has a hover to end.
    moveTo(QPoint(50, 50));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(drawer, &leave);
    QCOMPARE(counter.enters, 2);
    QCOMPARE(counter.leaves, 2);
    // A hidden child is never hovered.
    name->hide();
    moveTo(QPoint(50, 50));
    QCOMPARE(counter.enters, 2);
}

void TestHomeCanvas::drawerShape()
{
    DrawerFrame drawer;
    drawer.resize(360, 143);
    QImage image = WidgetTest::paintAlone(&drawer);
    // Rounded top corners, a solid body from the panel colours.
    QCOMPARE(WidgetTest::pixelAt(image, 0, 0).alpha(), 0);
    QCOMPARE(WidgetTest::pixelAt(image, 359, 0).alpha(), 0);
    QCOMPARE(WidgetTest::pixelAt(image, 180, 70).alpha(), 255);
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 180, 142), paletteColor(kBgPanel), 2);
    QCOMPARE(WidgetTest::pixelAt(image, 3, 3).alpha(), 0);
    drawer.largeRadius = true;
    image = WidgetTest::paintAlone(&drawer);
    QCOMPARE(WidgetTest::pixelAt(image, 4, 4).alpha(), 0);
    // The height property is the fixed height.
    drawer.setProperty("drawerHeight", 300);
    // setProperty would also store an undeclared name as a dynamic property and read it back, so
    // the two heights are the real proof that the value reaches the widget.
    QCOMPARE(drawer.height(), 300);
    QCOMPARE(drawer.minimumHeight(), 300);
    QCOMPARE(drawer.property("drawerHeight").toInt(), 300);
}

// QTEST_MAIN creates the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestHomeCanvas)
#include "test-home-canvas.moc"
