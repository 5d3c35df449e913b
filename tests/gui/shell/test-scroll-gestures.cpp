/*
 * Feeds synthetic mouse and wheel events straight into ScrollGestures and checks the scroll bar of
 * a real, shown QScrollArea. Gesture time comes from the fake clock `now`, so the speed of a drag
 * is exact, while the animations that follow run in real time and are awaited with QTRY macros. A
 * drag test presses and moves through drag(), calls release(), then watches the bar's value and
 * range settle. The static calculations are also checked alone, with the same distances the widget
 * tests expect.
 */
#include "gui/shell/pages/scroll-gestures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// A 300 x 500 viewport over content `contentHeight` high, marked for the gestures.
struct Area
{
    // The scrollable range is content height minus 500: 3500 gives [0, 3000] and 400 gives [0, 0].
    // Without a frame or visible bars the viewport keeps the full 300 x 500, on which the expected
    // pixel values rest. The hidden bar still holds value and range.
    explicit Area(int contentHeight, bool marked = true)
    {
        area.setFrameShape(QFrame::NoFrame);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        content->setFixedSize(300, contentHeight);
        area.setWidget(content);
        area.resize(300, 500);
        if (marked) area.viewport()->setProperty("smoothScroll", true);
        area.show();
        bar()->setValue(0);
    }
    QScrollBar* bar() { return area.verticalScrollBar(); }
    QWidget* inside() { return area.widget(); }
    QScrollArea area;
};

// Follows Qt's convention: a move has no causing button but reports the left one as held, and a
// release names the button but holds none. Local and global positions are equal, so only y
// matters.
QMouseEvent mouse(QEvent::Type type, int globalY)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    return QMouseEvent(type, QPointF(50, globalY), QPointF(50, globalY), button, held, Qt::NoModifier);
}

// One notch is an angle of 120, positive towards the top. The pixel delta stays null, so a handler
// has only the angle to go by.
QWheelEvent wheel(int angle)
{
    return QWheelEvent(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, angle), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
}

// Null when no animation is a child of the bar, which is how a test sees that nothing is running.
QPropertyAnimation* barAnimation(QScrollBar* bar)
{
    return bar->findChild<QPropertyAnimation*>();
}

} // namespace

// Dragging, the rubber band, flings, wheel steps and the edge bounce.
class TestScrollGestures : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no row
    // inherits a gesture or a clock from the one before.
    void init();
    void rubberBand_data();
    void rubberBand();
    void rules();
    void dragFollowsAfterThreshold_data();
    void dragFollowsAfterThreshold();
    void pullPastTheTop();
    void flingEndsTwoFifthsOfTheSpeedAway();
    void releaseAtTheBottom_data();
    void releaseAtTheBottom();
    void contentThatFitsNeverDrags();
    void wheelSteps_data();
    void wheelSteps();
    void edgeBounceAtTheTop();

private:
    void drag(ScrollGestures& gestures, Area& area, const QList<std::pair<int, qint64>>& moves);
    std::unique_ptr<ScrollGestures> gestures;
    // Milliseconds. Moves only when a test sets it, and after drag() it stays at the last move, so
    // release() sees no pause.
    qint64 now = 0;
    int dragStarts = 0;
};

void TestScrollGestures::init()
{
    gestures = std::make_unique<ScrollGestures>();
    now = 1000;
    dragStarts = 0;
    gestures->clock = [this] { return now; };
    gestures->onDragStart = [this] { ++dragStarts; };
}

// Press at y 300, then each move to (global y, at ms after the press).
void TestScrollGestures::drag(ScrollGestures& g, Area& area, const QList<std::pair<int, qint64>>& moves)
{
    const qint64 start = now;
    QMouseEvent press = mouse(QEvent::MouseButtonPress, 300);
    // The press must be passed on, since it may still turn out to be a plain click.
    QVERIFY(!g.pressOrMove(area.inside(), &press));
    for (const auto& [y, at] : moves) {
        now = start + at;
        QMouseEvent move = mouse(QEvent::MouseMove, y);
        g.pressOrMove(area.inside(), &move);
    }
    QCoreApplication::processEvents(); // the coalesced apply
}

void TestScrollGestures::rubberBand_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    // Range [0, 3000], viewport 500: the limit is 60 px.
    QTest::newRow("inside") << 1200 << 1200 << 0 << 3000;
    QTest::newRow("100 past the top pulls 45") << -100 << -45 << -45 << 3000;
    // 200 x 45 % is 90, which is 30 over the 60 px limit; that part counts 15 %, so 60 + 4.5
    // becomes 64.
    QTest::newRow("200 past the top pulls 60 + 30 x 15 %") << -200 << -64 << -64 << 3000;
    QTest::newRow("100 past the bottom") << 3100 << 3045 << 0 << 3045;
}

void TestScrollGestures::rubberBand()
{
    QFETCH(int, target);
    const ScrollGestures::Pull pull = ScrollGestures::rubberBand(target, 0, 3000, 500);
    QTEST(pull.value, "value");
    QTEST(pull.min, "min");
    QTEST(pull.max, "max");
}

void TestScrollGestures::rules()
{
    // Positive speed means the finger moves down and the value falls: 1000 - 1500 x 0.4 = 400.
    // From 100 the same fling would reach -500 and stops at the minimum.
    QCOMPARE(ScrollGestures::flingEnd(1000, 1500, 0, 3000), 400);
    QCOMPARE(ScrollGestures::flingEnd(100, 1500, 0, 3000), 0);
    // The overshoot is capped at 12 % of the viewport: 60 px for 500 and 48 for 400, however fast
    // the release.
    QCOMPARE(ScrollGestures::releaseOvershoot(-1000, 500), 60);
    QCOMPARE(ScrollGestures::releaseOvershoot(-5000, 500), 60);
    QCOMPARE(ScrollGestures::releaseOvershoot(-1000, 400), 48);
    // Each full notch moves 50 px and the result is clamped to the range, so 20 - 50 ends at 0.
    QCOMPARE(ScrollGestures::wheelEnd(1000, 120, 0, 3000), 950);
    QCOMPARE(ScrollGestures::wheelEnd(1000, -240, 0, 3000), 1100);
    QCOMPARE(ScrollGestures::wheelEnd(1000, 60, 0, 3000), 1000); // a touchpad's half step
    QCOMPARE(ScrollGestures::wheelEnd(20, 120, 0, 3000), 0);
    QCOMPARE(ScrollGestures::edgeBounceCurve(0.0), 0.0);
    // The peak is at 0.4, so 0.2 is halfway out: 1 - 0.5 cubed = 0.875.
    QCOMPARE(ScrollGestures::edgeBounceCurve(0.2), 0.875);
    QCOMPARE(ScrollGestures::edgeBounceCurve(0.4), 1.0);
    QCOMPARE(ScrollGestures::edgeBounceCurve(1.0), 0.0);
}

void TestScrollGestures::dragFollowsAfterThreshold_data()
{
    QTest::addColumn<int>("travel");
    QTest::addColumn<bool>("drags");
    QTest::newRow("6 px stays a press") << 6 << false;
    QTest::newRow("7 px drags") << 7 << true;
    QTest::newRow("7 px upwards drags") << -7 << true;
}

void TestScrollGestures::dragFollowsAfterThreshold()
{
    QFETCH(int, travel);
    QFETCH(bool, drags);
    Area area(3500);
    area.bar()->setValue(1000);
    drag(*gestures, area, {{300 + travel, 20}});
    QCOMPARE(gestures->dragging(), drags);
    QCOMPARE(dragStarts, drags ? 1 : 0);
    // The bar follows the whole travel, threshold included: 7 px down gives 993, 7 px up 1007.
    QCOMPARE(area.bar()->value(), drags ? 1000 - travel : 1000);
    QCOMPARE(gestures->release(), drags); // a drag's release is consumed, a press's goes on
    QVERIFY(!gestures->pressActive());
}

void TestScrollGestures::pullPastTheTop()
{
    Area area(3500);
    drag(*gestures, area, {{320, 10}, {400, 20}});
    // QScrollBar clamps its value to its range, so the minimum has to drop to -45 before the value
    // can.
    QCOMPARE(area.bar()->minimum(), -45);
    QCOMPARE(area.bar()->value(), -45);
    QVERIFY(gestures->release());
    // Bounces back into range, then the range is restored.
    QTRY_COMPARE(area.bar()->value(), 0);
    QTRY_COMPARE(area.bar()->minimum(), 0);
}

void TestScrollGestures::flingEndsTwoFifthsOfTheSpeedAway()
{
    Area area(3500);
    area.bar()->setValue(1000);
    // 15 px down in 10 ms: 1500 px/s.
    drag(*gestures, area, {{315, 10}});
    QCOMPARE(area.bar()->value(), 985);
    QVERIFY(gestures->release());
    QPropertyAnimation* fling = barAnimation(area.bar());
    QVERIFY(fling);
    QCOMPARE(fling->duration(), 1200);
    QCOMPARE(fling->endValue().toInt(), 985 - 600);
    QTRY_COMPARE(area.bar()->value(), 385);
}

void TestScrollGestures::releaseAtTheBottom_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("widened");
    QTest::newRow("1000 px/s up") << qint64(10) << 60;
    QTest::newRow("100 px/s up") << qint64(100) << 0;
}

void TestScrollGestures::releaseAtTheBottom()
{
    QFETCH(qint64, ms);
    QFETCH(int, widened);
    Area area(3500);
    area.bar()->setValue(2990);
    drag(*gestures, area, {{290, ms}}); // ends exactly at the maximum
    QCOMPARE(area.bar()->value(), 3000);
    QVERIFY(gestures->release());
    // Checked without waiting: the overshoot is in place as soon as release() returns. 10 px in 10
    // ms is 1000 px/s and widens by 60; in 100 ms it is too slow to widen at all.
    QCOMPARE(area.bar()->maximum(), 3000 + widened);
    QCOMPARE(area.bar()->value(), 3000 + widened);
    QTRY_COMPARE(area.bar()->value(), 3000);
    QTRY_COMPARE(area.bar()->maximum(), 3000);
    QVERIFY(!barAnimation(area.bar())); // no fling either
}

void TestScrollGestures::contentThatFitsNeverDrags()
{
    Area area(400);
    QCOMPARE(area.bar()->maximum(), 0);
    // Far beyond the 7 px that start a drag elsewhere, so only the empty range can hold it back.
    drag(*gestures, area, {{350, 10}, {400, 20}});
    QVERIFY(!gestures->dragging());
    QCOMPARE(area.bar()->value(), 0);
    QWheelEvent up = wheel(120);
    Area unmarked(400, false);
    QVERIFY(!gestures->edgeBounce(unmarked.area.viewport(), &up));
}

void TestScrollGestures::wheelSteps_data()
{
    QTest::addColumn<QList<int>>("angles");
    QTest::addColumn<int>("end");
    QTest::newRow("one notch") << QList<int>{120} << 950;
    QTest::newRow("two quick notches add up") << QList<int>{120, 120} << 900;
    QTest::newRow("touchpad half step") << QList<int>{60} << 1000;
    QTest::newRow("one notch down") << QList<int>{-120} << 1050;
}

void TestScrollGestures::wheelSteps()
{
    QFETCH(QList<int>, angles);
    QFETCH(int, end);
    Area area(3500);
    area.bar()->setValue(1000);
    for (int angle : angles) {
        QWheelEvent step = wheel(angle);
        QVERIFY(gestures->smoothWheel(area.area.viewport(), &step));
    }
    // Read before the animation moves on: the second notch has to add to the pending end 950, not
    // to the current value. The half step needs an animation too, ending where it began.
    QCOMPARE(barAnimation(area.bar())->endValue().toInt(), end);
    QTRY_COMPARE(area.bar()->value(), end);
}

void TestScrollGestures::edgeBounceAtTheTop()
{
    Area area(3500, false);
    QWheelEvent down = wheel(-120);
    QVERIFY(!gestures->edgeBounce(area.area.viewport(), &down)); // not at an end that way
    QWheelEvent up = wheel(120);
    QVERIFY(gestures->edgeBounce(area.area.viewport(), &up));
    QVERIFY(gestures->edgeBounce(area.area.viewport(), &down)); // swallowed while bouncing
    QTRY_VERIFY(area.inside()->y() > 20);
    QTRY_COMPARE(area.inside()->y(), 0);
    // Retried with the downward step on purpose: at the top an upward one would start a new bounce
    // at each try.
    QTRY_VERIFY(!gestures->edgeBounce(area.area.viewport(), &down)); // over: wheel steps pass again
}

QTEST_MAIN(TestScrollGestures)
#include "test-scroll-gestures.moc"
