/*
 * Checks a queue that holds back work until its window has been painted for the first time. Work
 * is added with an owner and runs in the order it was added, in a later turn of the event loop
 * than the paint, or at once through runNow. From then on add runs new work immediately. Work
 * whose owner has died is skipped.
 */
#include "gui/widgets/first-frame-queue.h"

#include <QApplication>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// A window that counts its paints.
class CountingWindow : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::black);
    }
};

} // namespace

class TestFirstFrameQueue : public QObject
{
    Q_OBJECT
private slots:
    void waitsForTheFirstPaint();
    void runsInTheTurnAfterThePaint();
    void runNowRunsWhatWaitsAndLaterWorkAtOnce();
    void workOfAGoneOwnerIsDropped();
    void workAddedWhileRunningRunsInside();
};

// Nothing runs while the window is not painted, however many turns pass.
void TestFirstFrameQueue::waitsForTheFirstPaint()
{
    CountingWindow window;
    auto* queue = new FirstFrameQueue(&window);
    QStringList ran;
    queue->add(&window, [&ran] { ran << "a"; });
    queue->add(&window, [&ran] { ran << "b"; });
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(ran.isEmpty());
    QVERIFY(!queue->passed());
    window.resize(120, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Polled, since the work comes a turn after the paint that ends the wait above.
    QTRY_COMPARE(ran, (QStringList{"a", "b"}));
    QVERIFY(queue->passed());
}

// The work sees a painted window: it runs after the paint, not inside it.
void TestFirstFrameQueue::runsInTheTurnAfterThePaint()
{
    CountingWindow window;
    auto* queue = new FirstFrameQueue(&window);
    // -1 means the work never ran, 0 that it ran before any paint.
    int paintsSeen = -1;
    queue->add(&window, [&] { paintsSeen = window.paints; });
    window.resize(120, 80);
    window.show();
    QTRY_VERIFY(queue->passed());
    // Read as soon as passed() is true, so the work must not come later than that.
    QVERIFY2(paintsSeen >= 1, qPrintable(QString::number(paintsSeen)));
}

void TestFirstFrameQueue::runNowRunsWhatWaitsAndLaterWorkAtOnce()
{
    // This window is never shown, so no paint can release the work and only runNow does.
    QWidget window;
    auto* queue = new FirstFrameQueue(&window);
    QStringList ran;
    queue->add(&window, [&ran] { ran << "waiting"; });
    queue->runNow();
    QCOMPARE(ran, QStringList{"waiting"});
    queue->add(&window, [&ran] { ran << "later"; });
    // No event loop turn lies between add and this check, so the work ran inside add.
    QCOMPARE(ran, (QStringList{"waiting", "later"}));
    // Running again does not run anything twice.
    queue->runNow();
    QCOMPARE(ran.size(), 2);
}

void TestFirstFrameQueue::workOfAGoneOwnerIsDropped()
{
    QWidget window;
    auto* queue = new FirstFrameQueue(&window);
    auto owner = std::make_unique<QObject>();
    bool ran = false;
    queue->add(owner.get(), [&ran] { ran = true; });
    // The owner dies while its work is still waiting, and runNow then has to skip it.
    owner.reset();
    queue->runNow();
    QVERIFY(!ran);
}

void TestFirstFrameQueue::workAddedWhileRunningRunsInside()
{
    QWidget window;
    auto* queue = new FirstFrameQueue(&window);
    QStringList ran;
    queue->add(&window, [&] {
        // The queue already counts as passed while it works through its list, so this runs inside
        // add: before "outer" is noted, and ahead of "next", which is still waiting.
        queue->add(&window, [&ran] { ran << "inner"; });
        ran << "outer";
    });
    queue->add(&window, [&ran] { ran << "next"; });
    queue->runNow();
    QCOMPARE(ran, (QStringList{"inner", "outer", "next"}));
}

QTEST_MAIN(TestFirstFrameQueue)
#include "test-first-frame-queue.moc"
