/*
 * Drives three connect controls, LuxOrb, CircleButton and EngageBar, and the connectionState
 * function that turns three flags into one state. A control is given states through setState, then
 * moved on by calling its tick method or jumping its animation, so the tests need not wait on real
 * timers. Results are read from fields, from whether a timer is wanted, or from painted pixels.
 * The theme, the log sink and uiRussian outlive a single test, so whatever a test changes there
 * has to be put back before the next one.
 */
#include "gui/base/connection-state.h"
#include "gui/base/text-translation.h"
#include "gui/widgets/circle-button.h"
#include "gui/widgets/engage-bar.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/toolkit-log.h"
#include "gui/widgets/visible-timer.h"
#include "widget-test-support.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace {

// Sends the release alone, with no press before it, straight to the widget. The position is in
// widget coordinates and may lie outside the widget, as when a drag ends elsewhere.
void release(QWidget* w, QPoint pos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void hover(QWidget* w, bool on)
{
    if (on) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    }
}

// The orb's ring pixel at an angle (degrees, counter-clockwise from 3 o'clock).
QColor ringPixel(const QImage& image, double degrees)
{
    const double a = degrees * M_PI / 180;
    // The sine is subtracted because image rows grow downwards. At 270 degrees it is -1, which
    // gives (98, 175), the bottom of a ring of radius 77 round the centre (98, 98).
    return WidgetTest::pixelAt(image, 98 + 77 * std::cos(a), 98 - 77 * std::sin(a));
}

// A circle button on a clock the test sets.
class ClockedCircle : public CircleButton
{
public:
    qint64 now = 0;

protected:
    // Replaces the real elapsed time, so a gap of 1000 ms costs the test no waiting.
    qint64 elapsedMs() const override { return now; }
};

} // namespace

// Qt Test runs the private slots in declaration order: initTestCase once at the start, cleanup
// after each test function or data row. A slot ending in _data is not a test but fills the table
// for its namesake.
class TestConnectControls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void cleanup()
    {
        // This also runs after a failure, where QCOMPARE has returned early and skipped the rest
        // of the test. Emptying the sink drops a lambda that refers to the finished test's locals.
        WidgetTest::setTheme(false);
        setToolkitLogSink({});
    }
    void stateDerivation_data();
    void stateDerivation();
    void orbClicks();
    void orbLevelEases();
    void orbHoverLiftsHaloAndRim();
    void orbBusyArcsAndRing();
    void orbLabels();
    void circleStates_data();
    void circleStates();
    void circleTicksByRealTime();
    void circleClicksAndLogs();
    void circleDimsUnderSheet();
    void engageStates();
};

// The rows fix the precedence of the flags: connected beats both others, and disconnecting beats
// connecting. So (true, true, false) is kConnected, while (false, true, true) is kDisconnecting.
void TestConnectControls::stateDerivation_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("connecting");
    QTest::addColumn<bool>("disconnecting");
    QTest::addColumn<int>("state");
    QTest::newRow("idle") << false << false << false << int(kDisconnected);
    QTest::newRow("connecting") << false << true << false << int(kConnecting);
    QTest::newRow("up") << true << false << false << int(kConnected);
    QTest::newRow("up, stale connecting flag") << true << true << false << int(kConnected);
    QTest::newRow("disconnect asked while up") << true << false << true << int(kConnected);
    QTest::newRow("disconnecting") << false << false << true << int(kDisconnecting);
    QTest::newRow("disconnecting a connect") << false << true << true << int(kDisconnecting);
}

void TestConnectControls::stateDerivation()
{
    QFETCH(bool, connected);
    QFETCH(bool, connecting);
    QFETCH(bool, disconnecting);
    QFETCH(int, state);
    QCOMPARE(connectionState(connected, connecting, disconnecting), state);
}

void TestConnectControls::orbClicks()
{
    LuxOrb orb;
    QCOMPARE(orb.size(), QSize(196, 196));
    QCOMPARE(orb.cursor().shape(), Qt::PointingHandCursor);
    int clicks = 0;
    // No handler is set yet, so this release must pass without calling an empty function.
    release(&orb, QPoint(98, 98));
    orb.onClick = [&clicks] { ++clicks; };
    release(&orb, QPoint(98, 98));
    // y = 300 is below the 196 px orb, so this release must not count.
    release(&orb, QPoint(98, 300));
    QCOMPARE(clicks, 1);
}

void TestConnectControls::orbLevelEases()
{
    LuxOrb orb;
    orb.setState(kConnected);
    for (int i = 0; i < 44; ++i)
        orb.orbTick();
    // Each tick covers a tenth of the remaining distance. After 44 ticks 0.9^44, about 0.0097, is
    // left, so the level is just over 0.99.
    QVERIFY(orb.level > 0.99 && orb.level < 1);
    for (int i = 0; i < 9; ++i)
        orb.orbTick();
    // Easing alone would still leave about 0.004 after 53 ticks, so an exact 1.0 shows that the
    // level snaps to its target once close.
    QCOMPARE(orb.level, 1.0);
    orb.setState(kDisconnecting);
    orb.orbTick();
    QVERIFY(std::abs(orb.level - 0.9) < 1e-12);
    // Phase and spin wrap.
    orb.phase = 0.99;
    orb.spin = 6.27;
    orb.orbTick();
    // A step of 0.016 takes 0.99 to 1.006, which wraps to 0.006.
    QVERIFY(std::abs(orb.phase - 0.006) < 1e-9);
    QVERIFY(std::abs(orb.spin - 0.017) < 1e-9);
}

void TestConnectControls::orbHoverLiftsHaloAndRim()
{
    LuxOrb orb;
    // The rim's top, where the 2 px rim alone shows over the halo.
    const int idle = WidgetTest::pixelAt(WidgetTest::paintAlone(&orb), 98, 20).alpha();
    hover(&orb, true);
    QVERIFY(orb.isHovered());
    const int lifted = WidgetTest::pixelAt(WidgetTest::paintAlone(&orb), 98, 20).alpha();
    QVERIFY2(lifted - idle >= 15 && lifted - idle <= 25,
             qPrintable(QStringLiteral("%1 %2").arg(idle).arg(lifted)));
    hover(&orb, false);
    // Exact equality: leaving must undo the whole lift, not just part of it.
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&orb), 98, 20).alpha(), idle);
    // The halo beyond the disc: alpha 5 idle, 7 hovered, where it is full strength.
    const QColor faint = WidgetTest::pixelAt(WidgetTest::paintAlone(&orb), 98, 98 - 59);
    QVERIFY(faint.alpha() > 0);
}

void TestConnectControls::orbBusyArcsAndRing()
{
    LuxOrb orb;
    const QImage idle = WidgetTest::paintAlone(&orb);
    // Connecting at phase 0: the bright arc runs from 12 o'clock clockwise past 3.
    orb.setState(kConnecting);
    QImage image = WidgetTest::paintAlone(&orb);
    const QColor arc = ringPixel(image, 45);
    COMPARE_COLOUR(QColor(arc.red(), arc.green(), arc.blue()), paletteColor(kAccentLight), 12);
    QVERIFY(arc.alpha() > 200);
    // 270 degrees lies outside the arcs at phase 0, so this pixel must match the idle orb. That
    // makes it the place to measure the ring by itself later on.
    QCOMPARE(ringPixel(image, 270), ringPixel(idle, 270));
    // Connected, level still 0: the arcs go at once and no ring yet.
    orb.setState(kConnected);
    image = WidgetTest::paintAlone(&orb);
    // No tick has run since setState, so the arcs must disappear because of the state, without
    // waiting for the level.
    QCOMPARE(ringPixel(image, 45), ringPixel(idle, 45));
    for (int i = 0; i < 60; ++i)
        orb.orbTick();
    image = WidgetTest::paintAlone(&orb);
    const QColor ring = ringPixel(image, 270);
    QVERIFY(ring.alpha() > 200);
    // Disconnecting from connected: the ring fades as the arcs fade in.
    orb.setState(kDisconnecting);
    orb.phase = 0;
    // Seven ticks bring the level from 1.0 to 0.9^7, about 0.48, which leaves the ring and the
    // arcs both partly visible.
    for (int i = 0; i < 7; ++i)
        orb.orbTick();
    // The ticks moved the phase on, so it is reset to put the arcs back where ringPixel expects
    // them.
    orb.phase = 0;
    image = WidgetTest::paintAlone(&orb);
    const QColor fading = ringPixel(image, 270);
    QVERIFY(fading.alpha() < ring.alpha());
    QVERIFY(ringPixel(image, 45).alpha() > 100);
}

void TestConnectControls::orbLabels()
{
    QCOMPARE(LuxOrb::label(kDisconnected), QStringLiteral("Connect"));
    QCOMPARE(LuxOrb::label(kConnecting), QStringLiteral("Connecting"));
    QCOMPARE(LuxOrb::label(kDisconnecting), QStringLiteral("Disconnecting"));
    QCOMPARE(LuxOrb::label(kConnected), QStringLiteral("Disconnect"));
    QCOMPARE(CircleButton::label(kDisconnected), QStringLiteral("Connect"));
    // The circle names the state here, where the orb names the action a click would take.
    QCOMPARE(CircleButton::label(kConnected), QStringLiteral("Connected"));
    uiRussian = 1;
    const QString orb = LuxOrb::label(kDisconnected);
    const QString circle = CircleButton::label(kDisconnected);
    // Restored before the comparisons, since a failing QCOMPARE returns at once and cleanup does
    // not reset the language.
    uiRussian = 0;
    QCOMPARE(orb, QStringLiteral("Подключить"));
    QCOMPARE(circle, QStringLiteral("Подключиться"));
}

void TestConnectControls::circleStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("level");
    QTest::addColumn<bool>("runs");
    // The timer is wanted while the state is busy or the level is away from its target, and not
    // once a resting state has settled.
    QTest::newRow("connecting") << int(kConnecting) << 0.0 << true;
    QTest::newRow("disconnecting") << int(kDisconnecting) << 1.0 << true;
    QTest::newRow("connected, level to ease") << int(kConnected) << 0.0 << true;
    QTest::newRow("connected, settled") << int(kConnected) << 1.0 << false;
    QTest::newRow("disconnected, settled") << int(kDisconnected) << 0.0 << false;
}

void TestConnectControls::circleStates()
{
    QFETCH(int, state);
    QFETCH(double, level);
    QFETCH(bool, runs);
    CircleButton circle;
    QCOMPARE(circle.size(), QSize(220, 220));
    circle.level = level;
    // Goes through a different state first, so that the next call is a real change for every row,
    // kDisconnected included.
    circle.setState(state == kDisconnected ? kConnecting : kDisconnected);
    circle.setState(state);
    QCOMPARE(circle.timer()->isWanted(), runs);
}

void TestConnectControls::circleTicksByRealTime()
{
    ClockedCircle circle;
    circle.setState(kConnecting);
    QCOMPARE(circle.lastTickMs, 0);
    // First tick at once after the restart: 16 ms worth.
    circle.circleTick();
    // No time has passed on the clock, yet the tick counts as 16 ms. At 0.36 degrees per ms that
    // is 5.76.
    QVERIFY(std::abs(circle.spin - 5.76) < 1e-9);
    circle.now = 100;
    circle.circleTick();
    // 100 ms add 36 degrees to the 5.76.
    QVERIFY(std::abs(circle.spin - 41.76) < 1e-9);
    circle.now = 1100;
    circle.circleTick();
    // 1000 ms make exactly one turn of 360 degrees, so the angle wraps to the same value.
    QVERIFY(std::abs(circle.spin - 41.76) < 1e-9);
    // Connected: eases up and stops once settled.
    circle.setState(kConnected);
    QVERIFY(circle.timer()->isWanted());
    // The bound of 60 turns a level that never settles into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 60 && circle.timer()->isWanted(); ++i)
        circle.circleTick();
    QCOMPARE(circle.level, 1.0);
    QVERIFY(!circle.timer()->isWanted());
}

void TestConnectControls::circleClicksAndLogs()
{
    QStringList lines;
    // Set before the circle is built, because the line checked below is logged during
    // construction.
    setToolkitLogSink([&lines](const QString& line) { lines << line; });
    CircleButton circle;
    QCOMPARE(lines.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^circle font: fam=Inter widgetFam=Inter adv=\\d+$"))
                 .match(lines.first())
                 .hasMatch(),
             qPrintable(lines.first()));
    int clicks = 0;
    circle.onClick = [&clicks] { ++clicks; };
    release(&circle, QPoint(110, 110));
    // Unlike the orb, the circle counts a release outside its 220 px square, hence two clicks.
    release(&circle, QPoint(500, 500));
    QCOMPARE(clicks, 2);
}

void TestConnectControls::circleDimsUnderSheet()
{
    CircleButton circle;
    const QColor open = WidgetTest::pixelAt(WidgetTest::paintAlone(&circle), 5, 5);
    // The corner lies outside the round button, so it is transparent until an open sheet lays
    // black over it, at alpha 128 in the dark theme and 64 in the light one.
    QCOMPARE(open.alpha(), 0);
    circle.setSheetOpen(true);
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&circle), 5, 5), QColor(0, 0, 0, 128));
    WidgetTest::setTheme(true);
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&circle), 5, 5), QColor(0, 0, 0, 64));
    // The ring at 95 px from the centre, off white while idle.
    WidgetTest::setTheme(false);
    circle.setSheetOpen(false);
    QVERIFY(WidgetTest::pixelAt(WidgetTest::paintAlone(&circle), 110, 15).alpha() > 100);
}

void TestConnectControls::engageStates()
{
    EngageBar bar;
    QCOMPARE(bar.height(), 88);
    QCOMPARE(bar.shimmerTimer()->interval(), 16);
    QCOMPARE(bar.glowTimer()->interval(), 40);
    QVERIFY(!bar.shimmerTimer()->isWanted() && !bar.glowTimer()->isWanted());
    bar.setState(kConnecting);
    QVERIFY(bar.shimmerTimer()->isWanted() && !bar.glowTimer()->isWanted());
    // The knob does not move for a connect in progress, so no glide may exist yet.
    QVERIFY(bar.findChildren<QPropertyAnimation*>().isEmpty());
    bar.setState(kConnected);
    QVERIFY(!bar.shimmerTimer()->isWanted() && bar.glowTimer()->isWanted());
    auto* glide = bar.findChild<QPropertyAnimation*>();
    QVERIFY(glide);
    QCOMPARE(glide->duration(), 260);
    QCOMPARE(glide->easingCurve().type(), QEasingCurve::OutCubic);
    // Jumps to the end of the 260 ms glide, which sets the knob without waiting.
    glide->setCurrentTime(260);
    QCOMPARE(bar.knob(), 1.0);
    // Busy again: the knob stays where it is.
    bar.setState(kDisconnecting);
    QCOMPARE(bar.knob(), 1.0);
    bar.setState(kDisconnected);
    QVERIFY(!bar.shimmerTimer()->isWanted() && !bar.glowTimer()->isWanted());
    // Runs over all animations, since the earlier glide may still be a child of the bar beside the
    // new one.
    for (auto* anim : bar.findChildren<QPropertyAnimation*>())
        anim->setCurrentTime(260);
    QCOMPARE(bar.knob(), 0.0);
    bar.shimmer = 0.995;
    bar.engageShimmerTick();
    // A step of 0.012 takes 0.995 to 1.007, which wraps to 0.007.
    QVERIFY(std::abs(bar.shimmer - 0.007) < 1e-9);
    int clicks = 0;
    bar.onClick = [&clicks] { ++clicks; };
    bar.resize(300, 88);
    release(&bar, QPoint(150, 40));
    release(&bar, QPoint(150, 400));
    QCOMPARE(clicks, 1);
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it, or
// the slots have no metadata to be run by.
QTEST_MAIN(TestConnectControls)
#include "test-connect-controls.moc"
