/*
 * Checks the geometry behind moving and resizing a frameless window, without real mouse input.
 * frameHitTest turns a position into a FrameArea, resizeEdges turns an area into Qt edges, and
 * draggedGeometry applies a drag offset to a starting rectangle. The tables sit on the borders
 * between areas and on the size limits, so a shift of one pixel in a border fails a row.
 */
#include "gui/shell/frame-hit-test.h"
#include "gui/shell/pages/window-frame-drag.h"

#include <QTest>
#include <QWidget>

// Lets FrameArea travel in a QVariant, as the test data columns need.
Q_DECLARE_METATYPE(FrameArea)

// Where a press on the frameless window moves or resizes it.
class TestFrameHitTest : public QObject
{
    Q_OBJECT
private slots:
    void hitTest_data();
    void hitTest();
    void edges();
    void manualDrag_data();
    void manualDrag();
};

void TestFrameHitTest::hitTest_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("caption");
    QTest::addColumn<FrameArea>("area");
    const QSize bar(380, 34);
    // Window 380 x 760: the bottom band is y >= 754.
    QTest::newRow("bottom band, 2 px from left") << QPoint(2, 757) << bar << FrameArea::BottomLeft;
    QTest::newRow("bottom band, middle") << QPoint(10, 757) << bar << FrameArea::Bottom;
    // The right corner is 6 px wide: 380 - 6 = 374 is its first column, and 373 still belongs to
    // the plain bottom edge.
    QTest::newRow("bottom band, x = w - 6") << QPoint(374, 757) << bar << FrameArea::BottomRight;
    QTest::newRow("bottom band, x = w - 7") << QPoint(373, 757) << bar << FrameArea::Bottom;
    QTest::newRow("band starts at h - 6") << QPoint(100, 754) << bar << FrameArea::Bottom;
    QTest::newRow("just above the band") << QPoint(100, 753) << bar << FrameArea::Client;
    QTest::newRow("caption, 200 px from its right end") << QPoint(180, 10) << bar << FrameArea::Caption;
    QTest::newRow("caption buttons, 100 px from the right") << QPoint(280, 10) << bar << FrameArea::Client;
    // The buttons strip takes the last 170 px of the caption: 380 - 170 = 210 is its first column,
    // so 209 can still drag the window.
    QTest::newRow("first pixel of the buttons strip") << QPoint(210, 10) << bar << FrameArea::Client;
    QTest::newRow("last pixel left of the strip") << QPoint(209, 33) << bar << FrameArea::Caption;
    QTest::newRow("below the caption") << QPoint(180, 34) << bar << FrameArea::Client;
    // A default QSize is invalid (-1 x -1), which stands for a window without a caption; the same
    // point is Caption with the bar.
    QTest::newRow("no caption") << QPoint(180, 10) << QSize() << FrameArea::Client;
    // The caption is 800 px tall here and covers y = 757 as well, so this row fixes which test
    // comes first.
    QTest::newRow("band wins over a caption") << QPoint(10, 757) << QSize(380, 800) << FrameArea::Bottom;
}

void TestFrameHitTest::hitTest()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, caption);
    QFETCH(FrameArea, area);
    QCOMPARE(frameHitTest(pos, QSize(380, 760), caption), area);
}

void TestFrameHitTest::edges()
{
    QCOMPARE(resizeEdges(FrameArea::Bottom), Qt::Edges(Qt::BottomEdge));
    QCOMPARE(resizeEdges(FrameArea::BottomLeft), Qt::BottomEdge | Qt::LeftEdge);
    QCOMPARE(resizeEdges(FrameArea::BottomRight), Qt::BottomEdge | Qt::RightEdge);
    // Caption moves the window, so it has no edges to resize.
    QCOMPARE(resizeEdges(FrameArea::Caption), Qt::Edges());
}

void TestFrameHitTest::manualDrag_data()
{
    QTest::addColumn<FrameArea>("area");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("geometry");
    const QRect start(100, 50, 380, 760);
    QTest::newRow("move") << FrameArea::Caption << QPoint(-30, 40) << start.translated(-30, 40);
    QTest::newRow("taller within limits") << FrameArea::Bottom << QPoint(5, 20) << QRect(100, 50, 380, 780);
    // 760 + 300 = 1060 is cut to the maximum height of 800; the next row's 460 is raised to the
    // minimum of 740.
    QTest::newRow("taller than the maximum")
        << FrameArea::Bottom << QPoint(0, 300) << QRect(100, 50, 380, 800);
    QTest::newRow("shorter than the minimum")
        << FrameArea::Bottom << QPoint(0, -300) << QRect(100, 50, 380, 740);
    // With the width fixed at 380, pulling the left edge by -50 must leave x at 100 too, or the
    // window would slide. Only the height changes, 760 + 10 = 770.
    QTest::newRow("corner keeps the fixed width")
        << FrameArea::BottomLeft << QPoint(-50, 10) << QRect(100, 50, 380, 770);
}

void TestFrameHitTest::manualDrag()
{
    QFETCH(FrameArea, area);
    QFETCH(QPoint, delta);
    QFETCH(QRect, geometry);
    QWidget window;
    // Equal minimum and maximum widths fix the width; the height may go from 740 to 800.
    window.setMinimumSize(380, 740);
    window.setMaximumSize(380, 800);
    QCOMPARE(WindowFrameDrag::draggedGeometry(&window, area, QRect(100, 50, 380, 760), delta), geometry);
}

QTEST_MAIN(TestFrameHitTest)
#include "test-frame-hit-test.moc"
