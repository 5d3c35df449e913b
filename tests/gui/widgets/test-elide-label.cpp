/*
 * Checks a label that elides text too long for its width and scrolls it once per hover. The run
 * goes from Idle to Forward, holds at the end, goes Back and returns to Idle; leaving, resizing or
 * new text cuts it short. The tests send enter and leave events themselves, call startMarquee and
 * startBackScroll in place of the hover and hold timers, and jump the animation to a chosen time.
 * refitText is called directly so that the shown text is up to date before it is read.
 */
#include "gui/widgets/elide-label.h"
#include "widget-test-support.h"

#include <QEnterEvent>
#include <QTest>

namespace {

void enter(QWidget* w)
{
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &event);
}

void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

// Reaching the full duration stops a running animation inside this call, so its finished handlers
// have already run when the next line checks the state.
void finish(ElideLabel* label)
{
    label->animation()->setCurrentTime(label->animation()->duration());
}

// Has to be wider than 200 px, the widest label in which a test expects it to be elided.
const QString kLong = QStringLiteral("Frankfurt am Main · Hetzner dedicated server number forty-two");

} // namespace

class TestElideLabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void durations_data();
    void durations();
    void fitsOrElides();
    void tinyOverflowNeverScrolls();
    void marqueePlaysOncePerHover();
    void leavingReversesFromWhereItStands();
    void resizeSnapsBack();
    void settingText();
    void centredTitleStartsWhereItStood();
    void scrolledPaintFadesTheEdges();
};

void TestElideLabel::durations_data()
{
    QTest::addColumn<double>("overflow");
    QTest::addColumn<int>("ms");
    // The rows fit 6 ms per pixel held between 400 and 700: 50 px would give 300 and is raised to
    // 400, 100 px gives 600, and 300 px would give 1800 and is cut to 700.
    QTest::newRow("10 px") << 10.0 << 400;
    QTest::newRow("50 px") << 50.0 << 400;
    QTest::newRow("100 px") << 100.0 << 600;
    QTest::newRow("300 px") << 300.0 << 700;
}

void TestElideLabel::durations()
{
    QFETCH(double, overflow);
    QFETCH(int, ms);
    QCOMPARE(ElideLabel::marqueeDuration(overflow), ms);
}

void TestElideLabel::fitsOrElides()
{
    ElideLabel label(QStringLiteral("Short"));
    // With an ignored size hint, a layout can make the label narrower than its text.
    QCOMPARE(label.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    label.resize(200, 30);
    label.show();
    label.refitText();
    QCOMPARE(label.shownText(), QStringLiteral("Short"));
    enter(&label);
    // Even a direct call must do nothing here, since text that fits has nowhere to scroll.
    label.startMarquee();
    QCOMPARE(label.state(), int(ElideLabel::Idle));

    label.setText(kLong);
    label.refitText();
    QVERIFY(label.shownText().endsWith(QChar(0x2026)));
    // Eliding changes only what is shown; the full text stays available.
    QCOMPARE(label.fullText(), kLong);
    // No width at all: the whole text, unelided.
    label.resize(0, 30);
    label.refitText();
    QCOMPARE(label.shownText(), kLong);
}

void TestElideLabel::tinyOverflowNeverScrolls()
{
    ElideLabel label(kLong);
    const int full = label.fontMetrics().horizontalAdvance(kLong);
    // One pixel too narrow: enough to elide the text, but too little to be worth a scroll.
    label.resize(full - 1, 30);
    label.show();
    label.refitText();
    QVERIFY(label.shownText() != kLong);
    enter(&label);
    label.startMarquee();
    QCOMPARE(label.state(), int(ElideLabel::Idle));
    QCOMPARE(label.animation()->state(), QAbstractAnimation::Stopped);
}

void TestElideLabel::marqueePlaysOncePerHover()
{
    ElideLabel label(kLong);
    label.resize(120, 30);
    label.show();
    label.refitText();
    enter(&label);
    QVERIFY(label.hoverTimer()->isActive());
    QCOMPARE(label.hoverTimer()->interval(), 250);
    // Stands in for the 250 ms hover timer running out.
    label.startMarquee();
    QCOMPARE(label.state(), int(ElideLabel::Forward));
    // The label is left-aligned, so the distance is the text width less the 120 px of the label.
    const double overflow = label.fontMetrics().horizontalAdvance(kLong) - 120.0;
    QCOMPARE(label.overflow(), overflow);
    QCOMPARE(label.animation()->endValue().toDouble(), overflow);
    QCOMPARE(label.animation()->duration(), ElideLabel::marqueeDuration(overflow));
    QCOMPARE(label.animation()->easingCurve().type(), QEasingCurve::OutCubic);
    finish(&label);
    QCOMPARE(label.offset(), overflow);
    QVERIFY(label.holdTimer()->isActive());
    QCOMPARE(label.holdTimer()->interval(), 900);
    // The state stays Forward during the 900 ms hold; only startBackScroll changes it.
    QCOMPARE(label.state(), int(ElideLabel::Forward));

    label.startBackScroll();
    QCOMPARE(label.state(), int(ElideLabel::Back));
    QVERIFY(!label.holdTimer()->isActive());
    QCOMPARE(label.animation()->duration(), 450);
    QCOMPARE(label.animation()->easingCurve().type(), QEasingCurve::InOutCubic);
    QCOMPARE(label.animation()->startValue().toDouble(), overflow);
    finish(&label);
    QCOMPARE(label.state(), int(ElideLabel::Idle));
    QCOMPARE(label.offset(), 0.0);
    QVERIFY(label.hasPlayed());

    // Still hovered: no second run until the pointer leaves and comes back.
    enter(&label);
    QVERIFY(!label.hoverTimer()->isActive());
    // The run already played also blocks a direct start, not just the hover timer.
    label.startMarquee();
    QCOMPARE(label.state(), int(ElideLabel::Idle));
    leave(&label);
    // Leaving clears the played mark, which is what lets the next hover scroll again.
    QVERIFY(!label.hasPlayed());
    enter(&label);
    QVERIFY(label.hoverTimer()->isActive());
    leave(&label);
    // Leaving before the delay is up must cancel the pending run.
    QVERIFY(!label.hoverTimer()->isActive());
}

void TestElideLabel::leavingReversesFromWhereItStands()
{
    ElideLabel label(kLong);
    label.resize(120, 30);
    label.show();
    enter(&label);
    label.startMarquee();
    // With OutCubic, a third of the time covers 1 - (2/3)^3, about 70 percent of the distance, so
    // the label is well away from both ends.
    label.animation()->setCurrentTime(label.animation()->duration() / 3);
    const double midway = label.offset();
    QVERIFY(midway > 2 && midway < label.overflow());
    leave(&label);
    QCOMPARE(label.state(), int(ElideLabel::Back));
    // The way back starts at the present offset, so the text does not jump to the far end first.
    QCOMPARE(label.animation()->startValue().toDouble(), midway);
    finish(&label);
    QCOMPARE(label.offset(), 0.0);
    // The pointer is already gone, so a run cut short must not count as played for the next hover.
    QVERIFY(!label.hasPlayed());
}

void TestElideLabel::resizeSnapsBack()
{
    ElideLabel label(kLong);
    label.resize(120, 30);
    label.show();
    enter(&label);
    label.startMarquee();
    // 200 ms is below the shortest duration of 400, so the run is still under way whatever the
    // text measures.
    label.animation()->setCurrentTime(200);
    QVERIFY(label.offset() > 0);
    label.resize(140, 30);
    // The distance was worked out for 120 px and no longer holds at 140, so the run is dropped
    // instead of carried on.
    QCOMPARE(label.state(), int(ElideLabel::Idle));
    QCOMPARE(label.offset(), 0.0);
    QCOMPARE(label.animation()->state(), QAbstractAnimation::Stopped);
}

void TestElideLabel::settingText()
{
    ElideLabel label(kLong);
    label.resize(120, 30);
    label.show();
    enter(&label);
    label.startMarquee();
    label.animation()->setCurrentTime(100);
    label.setText(kLong);
    // Setting the same text again must not disturb a running scroll.
    QCOMPARE(label.state(), int(ElideLabel::Forward));
    QCOMPARE(label.animation()->state(), QAbstractAnimation::Running);
    label.setText(kLong + QStringLiteral(" (2)"));
    QCOMPARE(label.state(), int(ElideLabel::Idle));
    QCOMPARE(label.offset(), 0.0);
    // The pointer is still over the label, so new text starts the hover delay afresh.
    QVERIFY(label.hoverTimer()->isActive());
}

void TestElideLabel::centredTitleStartsWhereItStood()
{
    ElideLabel left(kLong);
    ElideLabel centred(kLong);
    centred.setAlignment(Qt::AlignCenter);
    for (ElideLabel* label : {&left, &centred}) {
        label->resize(150, 30);
        label->show();
        label->refitText();
        enter(label);
        label->startMarquee();
    }
    // Kept as a double so that the halving below does not lose half a pixel.
    const double shown = centred.fontMetrics().horizontalAdvance(centred.shownText());
    // The centred run starts where the elided text stood, (150 - shown) / 2 from the left, and
    // must travel that much further to bring the end of the text to the right edge. With 140 px
    // shown that is 5 px more.
    QCOMPARE(centred.overflow() - left.overflow(), (150 - shown) / 2);
}

void TestElideLabel::scrolledPaintFadesTheEdges()
{
    QWidget page;
    page.setStyleSheet(QStringLiteral("background:#000000;"));
    auto* label = new ElideLabel(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"), &page);
    label->setStyleSheet(QStringLiteral("color:#FFFFFF;font-size:24px;"));
    label->setGeometry(0, 0, 200, 40);
    page.resize(200, 40);
    page.show();
    enter(label);
    label->startMarquee();
    // Halfway through, text is hidden on both sides, so both edges should be faded.
    label->animation()->setCurrentTime(label->animation()->duration() / 2);
    QVERIFY(label->offset() > 2);
    const QImage image = label->grab().toImage();
    // Brightest pixel of a column: full in the middle, faded at both edges.
    const auto column = [&image](int x) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            best = qMax(best, qGray(image.pixel(x, y)));
        return best;
    };
    int middle = 0;
    // One column could fall into a gap between strokes, so the brightest of 40 is taken.
    for (int x = 80; x < 120; ++x)
        middle = qMax(middle, column(x));
    QVERIFY(middle > 200);
    // The limit follows the measured brightness: a middle of 240 allows at most 49 at the edge.
    QVERIFY(column(0) < middle / 8 + 20);
    QVERIFY(column(199) < middle / 8 + 20);
}

QTEST_MAIN(TestElideLabel)
#include "test-elide-label.moc"
