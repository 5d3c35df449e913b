// The fading scroll indicator and the scroll-area preparations: when it shows,
// where it sits, how it fades, and the right margin kept free for it.
#include "gui/widgets/fade-scroll-bar.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/scroll-edge-cue.h"
#include "recording-host.h"
#include "widget-test-support.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace {

// A 200 x 300 scroll area in the application's style over content `height` tall.
struct Area
{
    // Builds a shown area whose viewport, having no frame, is the full 200 x 300. The bar is
    // looked up after wearFadeScrollBar has created it, and the events are processed so that the
    // layout and the scroll range are settled before a test reads them.
    explicit Area(int height)
    {
        area->resize(200, 300);
        area->setFrameShape(QFrame::NoFrame);
        content->setFixedHeight(height);
        area->setWidget(content);
        wearFadeScrollBar(rec.host, area.get());
        bar = area->findChild<FadeScrollBar*>();
        area->show();
        QCoreApplication::processEvents();
    }
    // Sends one notch downwards (-120) to the viewport, where a real wheel event over the content
    // would arrive.
    void wheel()
    {
        const QPointF at(50, 50);
        QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area->viewport(), &event);
    }
    // Declared before the area and so destroyed after it: the host outlives the widgets that were
    // given to it.
    RecordingHost rec;
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    // The area takes ownership in setWidget, so it must not be deleted here.
    QWidget* content = new QWidget;
    // Found among the area's children, which the area deletes; it is valid only as long as the
    // area.
    FadeScrollBar* bar = nullptr;
};

// Jumps a running fade to its end, so that whatever follows the fade has happened when this
// returns.
void finishFade(FadeScrollBar* bar)
{
    bar->fadeAnimation()->setCurrentTime(bar->fadeAnimation()->duration());
}

} // namespace

class TestFadeScrollBar : public QObject
{
    Q_OBJECT
private slots:
    void wearing();
    void contentThatFitsNeverShows();
    void wheelShowsThenFades();
    void pokeDuringTheFadeReturnsToFull();
    void wheelAtTheEndStillShows();
    void placement_data();
    void placement();
    void emptyViewportHides();
    void paintsTheAlpha();
    void marginFollowsScrollability();
    void edgeCuesShowWhatLiesBeyond();
};

void TestFadeScrollBar::wearing()
{
    Area a(1000);
    QCOMPARE(a.area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(a.rec.smooth, QList<QScrollArea*>{a.area.get()});
    // Wearing twice must not add a second bar.
    wearFadeScrollBar(a.rec.host, a.area.get());
    QCOMPARE(a.area->findChildren<FadeScrollBar*>().size(), 1);
    // The bar lies over the content, so clicks have to pass through it.
    QVERIFY(a.bar->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!a.bar->isVisible());
    QCOMPARE(a.bar->hideTimerObject()->interval(), 900);
    QCOMPARE(a.bar->fadeAnimation()->duration(), 200);
}

void TestFadeScrollBar::contentThatFitsNeverShows()
{
    // Content as tall as the viewport leaves a scroll range of 0, and then neither a wheel turn
    // nor a poke may show the bar.
    Area a(300);
    a.wheel();
    a.bar->poke();
    QVERIFY(!a.bar->isVisible());
}

void TestFadeScrollBar::wheelShowsThenFades()
{
    Area a(1200);
    a.wheel();
    QVERIFY(a.bar->isVisible());
    QCOMPARE(a.bar->alpha(), 1.0);
    QVERIFY(a.bar->hideTimerObject()->isActive());
    // Emits the signal by name, as QTimer keeps timeout private to itself. The connected slots run
    // before this returns.
    QMetaObject::invokeMethod(a.bar->hideTimerObject(), "timeout"); // the 900 ms are up
    QCOMPARE(a.bar->fadeAnimation()->state(), QAbstractAnimation::Running);
    QCOMPARE(a.bar->fadeAnimation()->startValue().toDouble(), 1.0);
    finishFade(a.bar);
    QCOMPARE(a.bar->alpha(), 0.0);
    QVERIFY(!a.bar->isVisible());
}

void TestFadeScrollBar::pokeDuringTheFadeReturnsToFull()
{
    Area a(1200);
    a.bar->poke();
    a.bar->scrollFadeSlot();
    // Half of the 200 ms fade, so the bar is partly transparent but not yet hidden.
    a.bar->fadeAnimation()->setCurrentTime(100);
    QVERIFY(a.bar->alpha() < 0.9);
    a.area->verticalScrollBar()->setValue(40); // a scroll pokes too
    // The fade has to be stopped as well as the alpha reset, or its next step would dim the bar
    // again.
    QCOMPARE(a.bar->fadeAnimation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(a.bar->alpha(), 1.0);
    QVERIFY(a.bar->isVisible());
}

void TestFadeScrollBar::wheelAtTheEndStillShows()
{
    Area a(1200);
    QScrollBar* scroll = a.area->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    // Moving to the end has just shown the bar, so it is faded out first; otherwise the check
    // after the wheel would prove nothing.
    a.bar->scrollFadeSlot();
    finishFade(a.bar);
    QVERIFY(!a.bar->isVisible());
    a.wheel();
    // The value cannot go past the maximum, so no value change is signalled and the bar has to
    // react to the wheel event itself.
    QCOMPARE(scroll->value(), scroll->maximum());
    QVERIFY(a.bar->isVisible());
}

void TestFadeScrollBar::placement_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<double>("position"); // of the scroll range
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("y");
    // The length is the viewport's share of the content: 300 * 300 / 600 = 150. That leaves 150 px
    // of travel, so y runs from 0 to 150.
    QTest::newRow("twice as tall, at the top") << 600 << 0.0 << 150 << 0;
    QTest::newRow("twice as tall, at the end") << 600 << 1.0 << 150 << 150;
    // The share would be 300 * 300 / 30000 = 3 px and is raised to 40. The travel is then 260, and
    // halfway is 130.
    QTest::newRow("very long: never below 40") << 30000 << 0.5 << 40 << 130;
}

void TestFadeScrollBar::placement()
{
    QFETCH(int, content);
    QFETCH(double, position);
    QFETCH(int, length);
    QFETCH(int, y);
    Area a(content);
    QScrollBar* scroll = a.area->verticalScrollBar();
    scroll->setValue(int(scroll->maximum() * position));
    a.bar->poke();
    // The expected numbers hold only for a viewport of 300, so this is checked first.
    QCOMPARE(a.area->viewport()->height(), 300);
    // The bar is 4 px wide and starts 6 px from the right, which leaves a gap of 2 px.
    QCOMPARE(a.bar->geometry(), QRect(200 - 6, y, 4, length));
}

void TestFadeScrollBar::emptyViewportHides()
{
    Area a(1200);
    a.bar->poke();
    QVERIFY(a.bar->isVisible());
    a.area->resize(200, 0);
    // With a height of 0 there is no room to place the bar, so it must hide instead of taking its
    // minimum length.
    a.bar->reposition();
    QVERIFY(!a.bar->isVisible());
}

void TestFadeScrollBar::paintsTheAlpha()
{
    for (const bool light : {false, true}) {
        WidgetTest::setTheme(light);
        Area a(1200);
        a.bar->poke();
        a.bar->setAlpha(0.5);
        const QImage image = WidgetTest::paintAlone(a.bar);
        // Half of 255 gives an alpha of 127, and the colour is the same in both themes.
        COMPARE_COLOUR(WidgetTest::pixelAt(image, 2, 20), QColor(82, 82, 91, 127), 2);
    }
    // This class has no cleanup slot, so the test puts the dark theme back itself.
    WidgetTest::setTheme(false);
}

void TestFadeScrollBar::marginFollowsScrollability()
{
    QScrollArea area;
    area.resize(200, 300);
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    auto* block = new QWidget;
    block->setFixedHeight(100);
    box->addWidget(block);
    area.setWidget(content);
    polishScrollArea(&area);
    QCOMPARE(area.verticalScrollBar()->maximum(), 0);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(content->contentsMargins().right(), 0);
    block->setFixedHeight(900);
    // Polled, because the new height reaches the scroll range and then the margin only through
    // later events.
    QTRY_COMPARE(content->contentsMargins().right(), 16);
    block->setFixedHeight(100);
    QTRY_COMPARE(content->contentsMargins().right(), 0);
    // Centred content scrolls without the margin, so it keeps its axis.
    content->setProperty(kCentredContent, true);
    block->setFixedHeight(900);
    QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
    // A margin that must not appear cannot be waited for, so pending events are run first to give
    // a wrong one the chance to show up.
    QCoreApplication::processEvents();
    QCOMPARE(content->contentsMargins(), QMargins());
    // So does content that pads its own sides.
    content->setProperty(kCentredContent, false);
    content->setProperty(kPaddedContent, true);
    // Shrinks the content first, so that growing it again is a fresh change from fitting to
    // scrolling.
    block->setFixedHeight(100);
    QTRY_COMPARE(area.verticalScrollBar()->maximum(), 0);
    block->setFixedHeight(900);
    QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
    QCoreApplication::processEvents();
    QCOMPARE(content->contentsMargins(), QMargins());
}

// The fades at the card's edges say there is more that way, and only then.
void TestFadeScrollBar::edgeCuesShowWhatLiesBeyond()
{
    QScrollArea area;
    area.resize(200, 300);
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    // Hides the scroll bar but not its range, which the test still reads and moves.
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    auto* block = new QWidget;
    block->setFixedHeight(100);
    box->addWidget(block);
    area.setWidget(content);
    wearScrollEdgeCues(&area);
    // The second call must find the cues already there; the count below stays at 2.
    wearScrollEdgeCues(&area);
    const QList<ScrollEdgeCue*> cues = area.findChildren<ScrollEdgeCue*>();
    QCOMPARE(cues.size(), 2);
    // Told apart by edge, so the order in which findChildren lists them does not matter.
    ScrollEdgeCue* top = cues[0]->edge() == ScrollEdgeCue::Edge::Top ? cues[0] : cues[1];
    ScrollEdgeCue* bottom = top == cues[0] ? cues[1] : cues[0];
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QVERIFY(!top->isVisible() && !bottom->isVisible());
    block->setFixedHeight(900);
    QTRY_VERIFY(bottom->isVisible());
    QVERIFY(!top->isVisible());
    const QRect port = area.viewport()->geometry();
    // QRect::bottom() is the last row inside, 299 for a height of 300 from 0, hence the + 1 before
    // the cue's height is taken off.
    QCOMPARE(bottom->geometry(), QRect(port.left(), port.bottom() + 1 - ScrollEdgeCue::kHeight, port.width(),
                                       ScrollEdgeCue::kHeight));
    QVERIFY(bottom->testAttribute(Qt::WA_TransparentForMouseEvents));
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 2);
    // Setting the value signals at once, so no polling is needed here, unlike after a change of
    // height.
    QVERIFY(top->isVisible() && bottom->isVisible());
    QCOMPARE(top->y(), port.top());
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QVERIFY(top->isVisible() && !bottom->isVisible());
    // The content fits again, which ends the range and brings the value back to 0, so neither side
    // has anything beyond it.
    block->setFixedHeight(100);
    QTRY_VERIFY(!top->isVisible());
    QVERIFY(!bottom->isVisible());
}

QTEST_MAIN(TestFadeScrollBar)
#include "test-fade-scroll-bar.moc"
