/*
 * Builds segmented bars with makeSegmented and checks where the SegThumb lies after styling,
 * clicks and resizes. The bar reports the clicked index through its callback, while styleSegment
 * creates the thumb over a cell or sends it gliding to one. Page bundles a shown bar with its
 * first two cells already styled, and finish() ends a glide without waiting for real time. Two
 * cases build the bar by hand, one to see the very first styling call and one to let the caller's
 * out-pointers die early.
 */
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/seg-thumb.h"
#include "gui/widgets/segmented-control.h"
#include "widget-test-support.h"

#include <QFrame>
#include <QPropertyAnimation>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A page holding one bar, shown so that its layout places the cells.
struct Page
{
    QWidget widget;
    QFrame* bar = nullptr;
    SegCell* first = nullptr;
    SegCell* second = nullptr;
    QList<int> picks;

    explicit Page(const QStringList& labels)
    {
        auto* layout = new QVBoxLayout(&widget);
        // The callback captures this, so a Page has to stay where it was built. The QWidget member
        // already rules out copying.
        bar = makeSegmented(labels, &first, &second, [this](int index) { picks.append(index); });
        layout->addWidget(bar);
        widget.resize(400, 100);
        widget.show();
        // Styled only after show(), because the thumb takes its place from the geometry the layout
        // gives the cells. These two calls also leave behind the animation that finish() relies
        // on.
        styleSegment(first, true);
        styleSegment(second, false);
    }

    SegThumb* thumb() const { return bar->findChild<SegThumb*>(); }
    // Gives null for an index past the last cell instead of asserting.
    SegCell* cell(int i) const { return bar->findChildren<SegCell*>().value(i); }
};

// Setting the time to the full duration applies the end value and stops the animation at once,
// with no event loop. The thumb must already have an animation.
void finish(SegThumb* thumb)
{
    thumb->animation()->setCurrentTime(thumb->animation()->duration());
}

} // namespace

class TestSegmentedControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void built();
    void firstStyleCreatesThumbOverItsCell();
    void clickSlidesThumb();
    void clickingTheChosenCellAgain();
    void thirdCellRestylesOnlyTheFirstTwo();
    void resizeSnapsThumb();
    void callerPointersMayGoAway();
};

void TestSegmentedControl::built()
{
    Page page({QStringLiteral("Via VPN"), QStringLiteral("Direct")});
    QCOMPARE(page.bar->height(), 48);
    QCOMPARE(page.first->text(), QStringLiteral("Via VPN"));
    QCOMPARE(page.second->text(), QStringLiteral("Direct"));
    QCOMPARE(page.first->height(), 48);
    QCOMPARE(page.first->font().pixelSize(), 16);
    QCOMPARE(page.first->cursor().shape(), Qt::PointingHandCursor);
    // The labels differ in length, so equal widths show that the cells share the bar evenly and
    // not by their text.
    QCOMPARE(page.first->width(), page.second->width());
    QVERIFY(page.bar->styleSheet().contains(QStringLiteral("border-radius:14px")));
    // The thumb covers the same rectangle as a cell and would otherwise take the clicks meant for
    // it.
    QVERIFY(page.thumb()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The outline: accent rim, clear inside.
    finish(page.thumb());
    const QImage image = WidgetTest::paintAlone(page.thumb());
    QVERIFY(WidgetTest::pixelAt(image, page.thumb()->width() / 2, 0).alpha() > 100);
    // 24 is half of the 48 pixel cell height, so this is the very middle of the thumb.
    QCOMPARE(WidgetTest::pixelAt(image, page.thumb()->width() / 2, 24).alpha(), 0);
}

void TestSegmentedControl::firstStyleCreatesThumbOverItsCell()
{
    QWidget widget;
    auto* layout = new QVBoxLayout(&widget);
    SegCell* first = nullptr;
    SegCell* second = nullptr;
    QFrame* bar = makeSegmented({QStringLiteral("UDP"), QStringLiteral("TCP")}, &first, &second, {});
    layout->addWidget(bar);
    widget.resize(300, 80);
    widget.show();
    // Whichever cell is styled first gets the thumb, even one styled as not chosen. It is put
    // there directly, so there is no animation yet.
    styleSegment(second, false);
    auto* thumb = bar->findChild<SegThumb*>();
    QVERIFY(thumb);
    QCOMPARE(thumb->geometry(), second->geometry());
    QVERIFY(!thumb->animation());
    // The second styling call reuses that thumb and glides it from where it lies to the chosen
    // cell.
    styleSegment(first, true);
    QCOMPARE(bar->findChildren<SegThumb*>().size(), 1);
    QCOMPARE(thumb->animation()->duration(), 180);
    QCOMPARE(thumb->animation()->easingCurve().type(), QEasingCurve::OutCubic);
    QCOMPARE(thumb->animation()->startValue().toRect(), second->geometry());
    QCOMPARE(thumb->animation()->endValue().toRect(), first->geometry());
}

void TestSegmentedControl::clickSlidesThumb()
{
    Page page({QStringLiteral("Via VPN"), QStringLiteral("Direct")});
    finish(page.thumb());
    QCOMPARE(page.thumb()->geometry(), page.first->geometry());
    page.second->click();
    QCOMPARE(page.picks, QList<int>{1});
    QCOMPARE(page.thumb()->animation()->state(), QAbstractAnimation::Running);
    QCOMPARE(page.thumb()->animation()->endValue().toRect(), page.second->geometry());
    finish(page.thumb());
    QCOMPARE(page.thumb()->geometry(), page.second->geometry());
    // The bar remembers the chosen cell in a dynamic property. Held as a QPointer, it turns null
    // if that cell is deleted.
    QCOMPARE(page.bar->property(kSegSelProperty).value<QPointer<QWidget>>(), QPointer<QWidget>(page.second));
}

void TestSegmentedControl::clickingTheChosenCellAgain()
{
    Page page({QStringLiteral("Via VPN"), QStringLiteral("Direct")});
    finish(page.thumb());
    page.first->click();
    // The callback reports each click, not just a change of choice.
    QCOMPARE(page.picks, QList<int>{0});
    // A zero-length move replayed.
    QCOMPARE(page.thumb()->animation()->state(), QAbstractAnimation::Running);
    QCOMPARE(page.thumb()->animation()->startValue().toRect(), page.first->geometry());
    QCOMPARE(page.thumb()->animation()->endValue().toRect(), page.first->geometry());
}

void TestSegmentedControl::thirdCellRestylesOnlyTheFirstTwo()
{
    Page page({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    finish(page.thumb());
    SegCell* third = page.cell(2);
    QVERIFY(third);
    QVERIFY(third->styleSheet().isEmpty());
    // Only two cells are handed out through the pointers. A click on the third reports index 2 but
    // restyles nothing, so the thumb stays on the first cell.
    third->click();
    QCOMPARE(page.picks, QList<int>{2});
    QVERIFY(third->styleSheet().isEmpty());
    // finish() had stopped the animation, so finding it still stopped means that the click began
    // no new glide.
    QCOMPARE(page.thumb()->animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(page.thumb()->geometry(), page.first->geometry());
}

void TestSegmentedControl::resizeSnapsThumb()
{
    Page page({QStringLiteral("Via VPN"), QStringLiteral("Direct")});
    page.second->click();
    QCOMPARE(page.thumb()->animation()->state(), QAbstractAnimation::Running);
    // The resize arrives in the middle of the glide, whose end rectangle is then out of date. The
    // glide has to stop and the thumb jump to the cell's new place.
    page.widget.resize(600, 100);
    QCOMPARE(page.thumb()->animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(page.thumb()->geometry(), page.second->geometry());
    // Two equal cells in a page 400 wide meet at 200 or less. An x above 250 proves that the
    // layout really moved the cell, so the comparison before it was not made on old geometry.
    QVERIFY(page.second->x() > 250);
}

void TestSegmentedControl::callerPointersMayGoAway()
{
    QWidget widget;
    auto* layout = new QVBoxLayout(&widget);
    QList<int> picks;
    QFrame* bar = nullptr;
    {
        // Out-pointers that live no longer than the build.
        auto outs = std::make_unique<SegCell*[]>(2);
        // The array is freed at the end of this block, before any click. The bar must have kept
        // the cell pointers themselves and not the addresses they were written to.
        bar = makeSegmented({QStringLiteral("UDP"), QStringLiteral("TCP")}, &outs[0], &outs[1],
                            [&picks](int index) { picks.append(index); });
    }
    layout->addWidget(bar);
    widget.resize(300, 80);
    widget.show();
    QList<SegCell*> cells = bar->findChildren<SegCell*>();
    cells[1]->click();
    QCOMPARE(picks, QList<int>{1});
    auto* thumb = bar->findChild<SegThumb*>();
    QVERIFY(thumb);
    QCOMPARE(thumb->animation()->endValue().toRect(), cells[1]->geometry());
    // A cell gone by click time is skipped.
    delete cells[0];
    cells[1]->click();
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(picks, (QList<int>{1, 1}));
    // With the first cell deleted, a resize still has to find the chosen one and bring the thumb
    // along.
    widget.resize(500, 80);
    QCOMPARE(thumb->geometry(), cells[1]->geometry());
}

QTEST_MAIN(TestSegmentedControl)
#include "test-segmented-control.moc"
