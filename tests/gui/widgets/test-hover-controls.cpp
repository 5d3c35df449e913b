/*
 * Sends hand-made enter, leave, press and release events to the hover controls, then checks their
 * callbacks, their flags and where their fades are heading. Reading a fade's end value instead of
 * its current one spares the tests from waiting for animations. The server row, icon button and
 * split pill are given a press and then a release, while the cap button is tested with a release
 * alone. Painted looks are checked on single pixels, and the pill's hover is tested in a shown
 * window with the real cursor moved.
 */
#include "gui/widgets/cap-button.h"
#include "gui/widgets/icon-button.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/server-row.h"
#include "gui/widgets/split-pill.h"
#include "gui/widgets/state-layer.h"
#include "widget-test-support.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTest>

namespace {

// Meant for presses and releases. The position may lie outside the widget, which stands for a
// release after dragging off it: Qt keeps sending the mouse to the widget that took the press.
void send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void enter(QWidget* w)
{
    // Sent directly, so the state under test does not depend on where the real cursor is.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &event);
}

void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

// Where the layer's two fades are heading.
QPair<double, double> targets(StateLayer* layer)
{
    // The end value is fixed when a fade starts. A pair of 1 and 0 means hover is fading in, or
    // already in, and press is out.
    return {layer->hoverAnimation()->endValue().toDouble(), layer->pressAnimation()->endValue().toDouble()};
}

using Targets = QPair<double, double>;

} // namespace

class TestHoverControls : public QObject
{
    Q_OBJECT
private slots:
    // A failed check returns from its test at once, so the theme has to be put back here and not
    // at the end of the test that changed it.
    void cleanup() { WidgetTest::setTheme(false); }
    void layerPaint();
    void serverRowGestures_data();
    void serverRowGestures();
    void serverRowSelectedShowsNoLayer();
    void serverRowLayerOnAnchor();
    void iconButton();
    void capButtonClicks_data();
    void capButtonClicks();
    void capButtonGlyphs();
    void splitPillClicks_data();
    void splitPillClicks();
    void splitPillHoverFromChildren();
};

void TestHoverControls::layerPaint()
{
    StateLayer layer;
    QCOMPARE(layer.size(), QSize(48, 48));
    // The layer lies on top of or under other parts of a control and must not swallow their
    // clicks.
    QVERIFY(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage none = WidgetTest::paintAlone(&layer);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            QCOMPARE(none.pixelColor(x, y).alpha(), 0);
    layer.setHoverT(1);
    // 0.078 x 255 + 0.5, truncated: alpha 20 of near-white.
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&layer), 24, 24).alpha(), 20);
    layer.setPressT(1);
    // Hover and press together reach alpha 32, 12 above hover alone.
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&layer), 24, 24).alpha(), 32);
    // The corner stays clear even at full strength, so the layer is not a filled square.
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&layer), 0, 0).alpha(), 0);
    QCOMPARE(layer.hoverAnimation()->duration(), 150);
}

void TestHoverControls::serverRowGestures_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("acts");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(50, 20) << true;
    // The row is 56 px high, so y 200 is well below it.
    QTest::newRow("left outside") << int(Qt::LeftButton) << QPoint(50, 200) << false;
    QTest::newRow("right") << int(Qt::RightButton) << QPoint(50, 20) << false;
}

void TestHoverControls::serverRowGestures()
{
    QFETCH(int, button);
    QFETCH(QPoint, release);
    QFETCH(bool, acts);
    ServerRow row;
    row.resize(300, 56);
    int actions = 0;
    row.action = [&actions] { ++actions; };
    enter(&row);
    QCOMPARE(targets(row.layer()), Targets(1, 0));
    send(&row, QEvent::MouseButtonPress, QPoint(50, 20), Qt::MouseButton(button));
    // Any button shows the pressed look.
    QVERIFY(row.isPressed());
    QCOMPARE(targets(row.layer()), Targets(1, 1));
    send(&row, QEvent::MouseButtonRelease, release, Qt::MouseButton(button));
    QCOMPARE(actions, acts ? 1 : 0);
    // Hover stays on even after a release outside, because only a leave event ends it.
    QCOMPARE(targets(row.layer()), Targets(1, 0));
    send(&row, QEvent::MouseButtonPress, QPoint(50, 20), Qt::MouseButton(button));
    // No release follows this press. Leaving has to clear the pressed state by itself, or the row
    // would stay lit.
    leave(&row);
    QVERIFY(!row.isPressed() && !row.isHovered());
    QCOMPARE(targets(row.layer()), Targets(0, 0));
}

void TestHoverControls::serverRowSelectedShowsNoLayer()
{
    ServerRow row;
    row.setSelected(true);
    int actions = 0;
    row.action = [&actions] { ++actions; };
    enter(&row);
    send(&row, QEvent::MouseButtonPress, QPoint(5, 5));
    // Hovered and pressed, yet both fades stay at 0. Selection hides the feedback but not the
    // action, which still runs on release.
    QCOMPARE(targets(row.layer()), Targets(0, 0));
    send(&row, QEvent::MouseButtonRelease, QPoint(5, 5));
    QCOMPARE(actions, 1);
}

void TestHoverControls::serverRowLayerOnAnchor()
{
    ServerRow row;
    auto* radio = new QLabel(&row);
    radio->setGeometry(16, 16, 24, 24);
    auto* name = new QLabel(&row);
    row.setAnchor(radio);
    row.resize(300, 56);
    row.show();
    // The radio's centre is 16 + 12 = 28 both ways, and the 48 px layer is centred there, which
    // puts its corner at 4.
    QCOMPARE(row.layer()->geometry(), QRect(28 - 24, 28 - 24, 48, 48));
    // Lowered under the row's other children.
    QCOMPARE(row.children().indexOf(row.layer()), 0);
    QVERIFY(row.children().indexOf(name) > 0);
    radio->move(100, 4);
    row.resize(320, 56);
    // The centre is now at 112 and 16, so the layer starts at y -8, above the row's own top edge.
    QCOMPARE(row.layer()->pos(), QPoint(112 - 24, 16 - 24));
    // The row must notice that its anchor is gone. The layer then keeps its last place through
    // later resizes.
    delete radio;
    row.resize(340, 60);
    QCOMPARE(row.layer()->pos(), QPoint(112 - 24, 16 - 24));
}

void TestHoverControls::iconButton()
{
    IconButton button(IconMore, QColor(250, 250, 250));
    QCOMPARE(button.size(), QSize(48, 48));
    // The 24 px glyph is centred in 48 px: (48 - 24) / 2 = 12.
    QCOMPARE(button.iconLabel()->geometry(), QRect(12, 12, 24, 24));
    int clicks = 0;
    QList<bool> hovers;
    button.onClick = [&clicks] { ++clicks; };
    button.onHover = [&hovers](bool on) { hovers.append(on); };
    enter(&button);
    send(&button, QEvent::MouseButtonPress, QPoint(24, 24));
    QCOMPARE(targets(button.layer()), Targets(1, 1));
    // y 90 is below the 48 px button: the press look ends, no click is counted and the hover
    // stays.
    send(&button, QEvent::MouseButtonRelease, QPoint(24, 90));
    QCOMPARE(clicks, 0);
    QCOMPARE(targets(button.layer()), Targets(1, 0));
    send(&button, QEvent::MouseButtonPress, QPoint(24, 24));
    send(&button, QEvent::MouseButtonRelease, QPoint(24, 24));
    QCOMPARE(clicks, 1);
    // Leaving while held resets both fades.
    send(&button, QEvent::MouseButtonPress, QPoint(24, 24));
    leave(&button);
    QCOMPARE(targets(button.layer()), Targets(0, 0));
    // One report on entering and one on leaving; the presses and releases in between add none.
    QCOMPARE(hovers, (QList<bool>{true, false}));
}

void TestHoverControls::capButtonClicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("clicks");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(22, 17) << true;
    QTest::newRow("left outside") << int(Qt::LeftButton) << QPoint(60, 17) << false;
    QTest::newRow("right") << int(Qt::RightButton) << QPoint(22, 17) << false;
}

void TestHoverControls::capButtonClicks()
{
    QFETCH(int, button);
    QFETCH(QPoint, release);
    QFETCH(bool, clicks);
    CapButton cap(CapButton::Close);
    QCOMPARE(cap.size(), QSize(44, 34));
    int count = 0;
    cap.onClick = [&count] { ++count; };
    // No press comes first. This button acts on the release alone, if it is the left button and
    // falls inside 44 x 34.
    send(&cap, QEvent::MouseButtonRelease, release, Qt::MouseButton(button));
    QCOMPARE(count, clicks ? 1 : 0);
    CapButton empty(CapButton::Minimize);
    // With no onClick set the release must simply do nothing; the test passes by getting past this
    // line.
    send(&empty, QEvent::MouseButtonRelease, QPoint(22, 17));
}

void TestHoverControls::capButtonGlyphs()
{
    // Close, hovered: the destructive plate with a white cross.
    CapButton close(CapButton::Close);
    enter(&close);
    QImage image = WidgetTest::paintAlone(&close);
    // A point off the cross, so it shows the plain plate. The centre of the 44 x 34 button is 22,
    // 17, where the strokes of the cross meet.
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 8, 8), paletteColor(kStatusDestructive), 1);
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 22, 17), QColor(255, 255, 255), 40);
    leave(&close);
    // The plate is gone in the very next paint, with no fade to wait for.
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&close), 8, 8).alpha(), 0);

    // Theme switch: a filled moon in the dark theme (the crescent's body lies
    // left of centre), a hollow sun with rays in the light one.
    CapButton theme(CapButton::ThemeSwitch);
    image = WidgetTest::paintAlone(&theme);
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 18, 18), paletteColor(kTextSecondary), 2);
    QVERIFY(WidgetTest::pixelAt(image, 16, 17).alpha() < 30);
    // The same button is painted again, so the glyph has to be chosen when painting and not when
    // the button is built.
    WidgetTest::setTheme(true);
    image = WidgetTest::paintAlone(&theme);
    QCOMPARE(WidgetTest::pixelAt(image, 22, 17).alpha(), 0);
    // This pixel was nearly clear under the moon, which makes it the one that tells the two glyphs
    // apart.
    QVERIFY(WidgetTest::pixelAt(image, 16, 17).alpha() > 100);
    QVERIFY(WidgetTest::pixelAt(image, 27, 17).alpha() > 100);
}

void TestHoverControls::splitPillClicks_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("clicks");
    QTest::newRow("inside") << QPoint(40, 20) << QPoint(60, 20) << true;
    QTest::newRow("released outside") << QPoint(40, 20) << QPoint(40, 80) << false;
    // A release inside is not enough: the press must have landed on the pill as well.
    QTest::newRow("pressed outside") << QPoint(40, 80) << QPoint(40, 20) << false;
}

void TestHoverControls::splitPillClicks()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(bool, clicks);
    SplitPill pill;
    pill.resize(160, 40);
    QCOMPARE(pill.height(), 40);
    int count = 0;
    pill.onClick = [&count] { ++count; };
    send(&pill, QEvent::MouseButtonPress, press);
    QCOMPARE(pill.isPressed(), QRect(0, 0, 160, 40).contains(press));
    send(&pill, QEvent::MouseButtonRelease, release);
    QCOMPARE(count, clicks ? 1 : 0);
    // The pressed state ends with the release wherever it falls.
    QVERIFY(!pill.isPressed());
}

void TestHoverControls::splitPillHoverFromChildren()
{
    QWidget window;
    window.resize(300, 120);
    auto* pill = new SplitPill(&window);
    pill->setGeometry(20, 20, 160, 40);
    auto* label = new QLabel(QStringLiteral("Auto"), pill);
    label->setGeometry(10, 10, 60, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The real cursor is put over the label before its enter event and well off the pill before
    // its leave event, so that event and cursor agree whichever of them the pill goes by.
    QCursor::setPos(pill->mapToGlobal(QPoint(30, 20)));
    enter(label);
    // Only the label got an event, so the pill has to learn of the hover through its child.
    QVERIFY(pill->isHovered());
    QCOMPARE(pill->hoverAnimation()->endValue().toDouble(), 1.0);
    QCOMPARE(pill->hoverAnimation()->duration(), 150);
    QCursor::setPos(window.mapToGlobal(QPoint(250, 100)));
    leave(label);
    QVERIFY(!pill->isHovered());
    QCOMPARE(pill->hoverAnimation()->endValue().toDouble(), 0.0);
    // Jumping to the end of the 150 ms fade applies its final value at once, without waiting on
    // the event loop.
    pill->hoverAnimation()->setCurrentTime(150);
    QCOMPARE(pill->hoverT(), 0.0);
}

QTEST_MAIN(TestHoverControls)
#include "test-hover-controls.moc"
