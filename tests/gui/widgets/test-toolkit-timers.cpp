/*
 * Checks that the toolkit's animation timers run only while their widget is on screen and has
 * something to animate. One helper builds a window of busy widgets and hands out their timers,
 * another filters the application's events to count timer deliveries, and a third spins the event
 * loop for a set time without counting its own timer. Two tests drive real windows through show,
 * hide and minimise, one flips a button's state while it is hidden, and the last steps the orb by
 * hand with no window at all.
 */
#include "gui/base/connection-state.h"
#include "gui/widgets/circle-button.h"
#include "gui/widgets/engage-bar.h"
#include "gui/widgets/home-canvas.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/status-dot.h"
#include "gui/widgets/visible-timer.h"
#include "widget-test-support.h"

#include <QEventLoop>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Counts the timer events the application delivers, but for one it ignores.
class TimerCounter : public QObject
{
public:
    // Only compared by address in the filter and not followed, so it may outlive the timer it
    // names.
    QObject* ignored = nullptr;
    QHash<QObject*, int> perReceiver;
    int total = 0;

    void reset()
    {
        perReceiver.clear();
        total = 0;
    }

protected:
    // A QTimer receives its own timer events, so the key in perReceiver is the QTimer itself and
    // can be looked up with a widget's timer(). Returning false lets the event go on to its
    // receiver, so counting does not stop the animations.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && watched != ignored) {
            ++perReceiver[watched];
            ++total;
        }
        return false;
    }
};

// A home page with every animated piece of the toolkit, all busy.
struct AnimatedWindow
{
    // Owns the other widgets: the layouts make them children of the window or the canvas, so they
    // are deleted with it.
    QWidget window;
    LuxCaption* caption = new LuxCaption;
    HomeCanvas* canvas = new HomeCanvas(8);
    LuxOrb* orb = new LuxOrb;
    CircleButton* circle = new CircleButton;
    EngageBar* bar = new EngageBar;

    AnimatedWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(caption);
        layout->addWidget(canvas, 1);
        auto* inner = new QVBoxLayout(canvas);
        inner->addWidget(orb, 0, Qt::AlignCenter);
        inner->addWidget(circle, 0, Qt::AlignCenter);
        inner->addWidget(bar);
        caption->dot->setOn(true);
        orb->setState(kConnecting);
        circle->setState(kConnecting);
        bar->setState(kConnecting);
        window.resize(400, 900);
    }

    QList<QTimer*> timers() const
    {
        return {caption->dot->timer(), canvas->timer(), orb->timer(), circle->timer(), bar->shimmerTimer()};
    }
};

// Runs the event loop for `ms` milliseconds, bounded by a timer of its own.
void runFor(TimerCounter& counter, int ms)
{
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    // Without this the closing timeout would count as one event and a total of zero could not be
    // reached.
    counter.ignored = &end;
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(ms);
    loop.exec();
}

} // namespace

class TestToolkitTimers : public QObject
{
    Q_OBJECT
private slots:
    void hiddenWindowFiresNoTimer();
    void minimisedWindowPauses();
    void unwantedTimerStaysOff();
    void settledHomeIsStill();
};

void TestToolkitTimers::hiddenWindowFiresNoTimer()
{
    AnimatedWindow home;
    TimerCounter counter;
    qApp->installEventFilter(&counter);
    // Built but never shown: nothing ticks.
    for (QTimer* timer : home.timers())
        QVERIFY(!timer->isActive());

    home.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&home.window));
    for (QTimer* timer : home.timers())
        QVERIFY(timer->isActive());
    // Being active is not enough: each timer must also be seen to deliver events, which proves
    // that the filter counts them and gives the later zero its meaning.
    QTRY_VERIFY(counter.perReceiver.value(home.orb->timer()) >= 3 &&
                counter.perReceiver.value(home.caption->dot->timer()) >= 2 &&
                counter.perReceiver.value(home.canvas->timer()) >= 3 &&
                counter.perReceiver.value(home.circle->timer()) >= 3 &&
                counter.perReceiver.value(home.bar->shimmerTimer()) >= 3);

    home.window.hide();
    for (QTimer* timer : home.timers())
        QVERIFY(!timer->isActive());
    // Known values set after the hide, so that a single stray tick would show as a change.
    home.orb->phase = 0.3;
    home.caption->dot->phase = 3.0;
    // Drops the ticks counted while the window was visible; only the next second counts.
    counter.reset();
    runFor(counter, 1000);
    QVERIFY2(counter.total == 0,
             qPrintable(QStringLiteral("%1 timer events while hidden").arg(counter.total)));
    QCOMPARE(home.orb->phase, 0.3);

    // Shown again: the animations go on from where they stood.
    home.window.show();
    QTRY_VERIFY(home.orb->phase != 0.3 && home.caption->dot->phase != 3.0);
    // Greater, not merely different: a phase that started over from zero would pass the wait above
    // but fail here.
    QVERIFY(home.orb->phase > 0.3);
    QVERIFY(home.caption->dot->phase > 3.0);
    qApp->removeEventFilter(&counter);
}

void TestToolkitTimers::minimisedWindowPauses()
{
    LuxOrb orb;
    orb.setState(kConnecting);
    orb.show();
    QVERIFY(QTest::qWaitForWindowExposed(&orb));
    QVERIFY(orb.timer()->isActive());
    // Minimised, the window keeps isVisible() but its widgets get a spontaneous hide.
    orb.showMinimized();
    // The window system reports the change later, so the state is polled rather than read at once.
    QTRY_VERIFY(!orb.timer()->isActive());
    orb.showNormal();
    QTRY_VERIFY(orb.timer()->isActive());
}

void TestToolkitTimers::unwantedTimerStaysOff()
{
    CircleButton circle;
    circle.show();
    QVERIFY(!circle.timer()->isActive());
    circle.setState(kConnecting);
    QVERIFY(circle.timer()->isActive());
    circle.hide();
    QVERIFY(!circle.timer()->isActive());
    // The state changes while the button is hidden, so the next show must go by the present state
    // and not resume the timer that ran before.
    circle.setState(kDisconnected);
    circle.show();
    QVERIFY(!circle.timer()->isActive());
}

// A disconnected home costs no ticks: the orb and the dot want none once the
// orb's level has eased back to rest after a connection.
void TestToolkitTimers::settledHomeIsStill()
{
    LuxOrb orb;
    StatusDot dot;
    QVERIFY(!orb.timer()->isWanted() && !dot.timer()->isWanted());
    orb.setState(kConnected);
    dot.setOn(true);
    QVERIFY(orb.timer()->isWanted() && dot.timer()->isWanted());
    // Ticks are called directly, so no window or waiting is needed; 200 is ample for the level to
    // reach its end.
    for (int i = 0; i < 200; ++i)
        orb.orbTick();
    QCOMPARE(orb.level, 1.0);
    QVERIFY(orb.timer()->isWanted());
    orb.setState(kDisconnected);
    dot.setOn(false);
    QVERIFY(!dot.timer()->isWanted());
    int ticks = 0;
    // The loop stops by itself or at 200 ticks. More than 10 shows that the level eased down
    // instead of jumping, fewer than 200 that the timer was given up.
    for (; ticks < 200 && orb.timer()->isWanted(); ++ticks)
        orb.orbTick();
    QVERIFY(ticks > 10 && ticks < 200);
    QCOMPARE(orb.level, 0.0);
}

QTEST_MAIN(TestToolkitTimers)
#include "test-toolkit-timers.moc"
