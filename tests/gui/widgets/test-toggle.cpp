/*
 * Sends mouse events to a Toggle and checks its state, its callback, its painted pixels and the
 * glow behind its knob. The knob's position runs from 0 for off to 1 for on. A change through
 * setChecked glides it there with a QPropertyAnimation and runs onToggled, while
 * setCheckedSilently moves it at once and calls nothing. Cases that need the end of a glide use
 * finishGlides, and Row stands for a clickable parent that should still see the release.
 */
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/selection-glow.h"
#include "gui/widgets/toggle.h"
#include "widget-test-support.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTest>

namespace {

// Counts the mouse releases that reach it, as a row around a switch would.
class Row : public QWidget
{
public:
    int releases = 0;

protected:
    // Accepted so that a press the switch passes up ends at the row.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// Runs the knob's glides to their end.
void finishGlides(Toggle* toggle)
{
    // Works on a copy of the child list. A finished glide is removed only later, by the event
    // loop, so the pointers stay good through the loop. Without any glide this does nothing.
    for (auto* anim : toggle->findChildren<QPropertyAnimation*>())
        anim->setCurrentTime(anim->duration());
}

} // namespace

class TestToggle : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { WidgetTest::setTheme(false); }
    void clicks_data();
    void clicks();
    void releaseReachesTheRow();
    void setterRunsCallbackOnlyOnChange();
    void silentSetter();
    void knobGlides();
    void knobPixels_data();
    void knobPixels();
    void disabledPaintsDimmed();
    void glowFollowsKnob();
};

void TestToggle::clicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("flips");
    QTest::newRow("left inside") << int(Qt::LeftButton) << true << true << QPoint(25, 15) << true;
    // Where the button is let go doesn't matter: a release at (300, 90), far off the switch, flips
    // it just the same.
    QTest::newRow("left released outside") << int(Qt::LeftButton) << true << true << QPoint(300, 90) << true;
    QTest::newRow("right") << int(Qt::RightButton) << true << true << QPoint(25, 15) << false;
    QTest::newRow("not interactive") << int(Qt::LeftButton) << false << true << QPoint(25, 15) << false;
    QTest::newRow("disabled") << int(Qt::LeftButton) << true << false << QPoint(25, 15) << false;
}

void TestToggle::clicks()
{
    QFETCH(int, button);
    QFETCH(bool, interactive);
    QFETCH(bool, enabled);
    QFETCH(QPoint, release);
    QFETCH(bool, flips);
    Row row;
    auto* toggle = new Toggle(&row);
    toggle->interactive = interactive;
    toggle->setEnabled(enabled);
    QList<bool> calls;
    toggle->onToggled = [&calls](bool on) { calls.append(on); };
    const auto mouseButton = Qt::MouseButton(button);
    // Only a release is sent, without a press before it, which shows that the release alone flips
    // the switch. The list of held buttons is empty, as it is once the last button goes up.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(release), toggle->mapToGlobal(QPointF(release)),
                   mouseButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(toggle, &up);
    QCOMPARE(toggle->isChecked(), flips);
    QCOMPARE(calls, flips ? QList<bool>{true} : QList<bool>{});
}

void TestToggle::releaseReachesTheRow()
{
    Row row;
    row.resize(200, 60);
    auto* toggle = new Toggle(&row);
    toggle->move(100, 15);
    row.show();
    // The simulated click is aimed at a real window, so that window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(25, 15));
    QVERIFY(toggle->isChecked());
    // The switch acts on the release and then passes it up, so a single click both flips it and
    // reaches the row.
    QCOMPARE(row.releases, 1);
    // Not interactive: the row alone acts on the click.
    toggle->interactive = false;
    QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, QPoint(25, 15));
    QVERIFY(toggle->isChecked());
    QCOMPARE(row.releases, 2);
}

void TestToggle::setterRunsCallbackOnlyOnChange()
{
    Toggle toggle;
    int calls = 0;
    toggle.onToggled = [&calls](bool) { ++calls; };
    // The switch starts off, so this is no change and must stay quiet.
    toggle.setChecked(false);
    QCOMPARE(calls, 0);
    toggle.setChecked(true);
    QCOMPARE(calls, 1);
    // Mid-glide, the same state snaps the knob home without a call.
    auto* glide = toggle.findChild<QPropertyAnimation*>();
    QVERIFY(glide);
    // 60 of the glide's 160 ms leaves the knob strictly between its ends, which makes the snap
    // below visible.
    glide->setCurrentTime(60);
    QVERIFY(toggle.knob() > 0 && toggle.knob() < 1);
    toggle.setChecked(true);
    QCOMPARE(toggle.knob(), 1.0);
    QCOMPARE(calls, 1);
}

void TestToggle::silentSetter()
{
    Toggle toggle;
    int calls = 0;
    toggle.onToggled = [&calls](bool) { ++calls; };
    toggle.setChecked(true);
    // A stored "off" shown mid-glide: the knob stays off when the glide would have ended.
    toggle.setCheckedSilently(false);
    QVERIFY(!toggle.isChecked());
    QCOMPARE(toggle.knob(), 0.0);
    // Waits until the glide object is gone. Had it kept running, it would have carried the knob on
    // to 1 by then, which the next line would catch.
    QTRY_VERIFY(toggle.findChildren<QPropertyAnimation*>().isEmpty());
    QCOMPARE(toggle.knob(), 0.0);
    toggle.setCheckedSilently(true);
    QCOMPARE(toggle.knob(), 1.0);
    // The single call comes from setChecked(true) at the start; neither silent change added one.
    QCOMPARE(calls, 1);
}

void TestToggle::knobGlides()
{
    Toggle toggle;
    toggle.setChecked(true);
    auto* glide = toggle.findChild<QPropertyAnimation*>();
    QVERIFY(glide);
    QCOMPARE(glide->duration(), 160);
    QCOMPARE(glide->easingCurve().type(), QEasingCurve::OutQuad);
    // The glide writes the knob through Qt's property system by this name, so the name has to
    // match the property that Toggle declares.
    QCOMPARE(glide->propertyName(), QByteArray("knob"));
    finishGlides(&toggle);
    QCOMPARE(toggle.knob(), 1.0);
    // A finished glide deletes itself, so glides don't pile up as children with each change.
    QTRY_VERIFY(toggle.findChildren<QPropertyAnimation*>().isEmpty());
}

void TestToggle::knobPixels_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("checked");
    QTest::newRow("dark off") << false << false;
    QTest::newRow("dark on") << false << true;
    QTest::newRow("light off") << true << false;
    QTest::newRow("light on") << true << true;
}

void TestToggle::knobPixels()
{
    QFETCH(bool, light);
    QFETCH(bool, checked);
    WidgetTest::setTheme(light);
    Toggle toggle;
    // Set silently so that the knob is painted at its end and not somewhere along a glide.
    toggle.setCheckedSilently(checked);
    const QImage image = WidgetTest::paintAlone(&toggle);
    const QColor knob = paletteColor(checked ? kAccentLight : kTextSecondary);
    const QColor track = paletteColor(kBgBase);
    // The knob's centre is at x 15 when off and 35 when on. The place it is not in must show the
    // bare track.
    const int knobX = checked ? 35 : 15;
    const int otherX = checked ? 15 : 35;
    COMPARE_COLOUR(WidgetTest::pixelAt(image, knobX, 15), knob, 1);
    COMPARE_COLOUR(WidgetTest::pixelAt(image, otherX, 15), track, 1);
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 25, 2), track, 1);
    // The track's rim and its transparent corners.
    const QColor rim = WidgetTest::pixelAt(image, 25, 0);
    // The rim is partly transparent, so its alpha is checked by itself and the colour is then
    // compared without it. At a very low alpha the colour would say little.
    QVERIFY(rim.alpha() > 100);
    COMPARE_COLOUR(QColor(rim.red(), rim.green(), rim.blue()), paletteColor(kBorderMedium), 3);
    QCOMPARE(WidgetTest::pixelAt(image, 0, 0).alpha(), 0);
}

void TestToggle::disabledPaintsDimmed()
{
    Toggle toggle;
    toggle.setEnabled(false);
    const QColor knob = WidgetTest::pixelAt(WidgetTest::paintAlone(&toggle), 15, 15);
    // The knob at 45 % over the track at 45 %.
    const double alpha = 0.45 + 0.45 * 0.55;
    // Weights knob and track by their shares, 0.45 and 0.45 * 0.55 = 0.2475, and divides by their
    // sum of 0.6975, because the picture's colours are not premultiplied. A knob value of 200 over
    // a track of 0 gives 90 / 0.6975, about 129. The expected alpha is 0.6975 * 255, rounded to
    // 178.
    const auto over = [alpha](int k, int t) { return int((k * 0.45 + t * 0.45 * 0.55) / alpha + 0.5); };
    const QColor k = paletteColor(kTextSecondary);
    const QColor t = paletteColor(kBgBase);
    COMPARE_COLOUR(knob,
                   QColor(over(k.red(), t.red()), over(k.green(), t.green()), over(k.blue(), t.blue()),
                          int(alpha * 255 + 0.5)),
                   3);
}

void TestToggle::glowFollowsKnob()
{
    QWidget page;
    page.resize(200, 100);
    auto* toggle = new Toggle(&page);
    toggle->move(100, 20);
    page.show();
    toggle->setChecked(false);
    QVERIFY(toggle->glow());
    // The glow belongs to the page and not to the switch. Around a knob at y 15 it reaches 26 - 15
    // = 11 pixels above the switch, where a child widget would be cut off.
    QCOMPARE(toggle->glow()->parentWidget(), &page);
    // The glow exists while the switch is off, but stays hidden.
    QVERIFY(toggle->glow()->isHidden());
    QCOMPARE(toggle->glow()->pixmap().deviceIndependentSize(), QSizeF(52, 52));
    toggle->setChecked(true);
    // The glow is centred on the knob, so the glide has to end before its place is compared.
    finishGlides(toggle);
    QVERIFY(toggle->glow()->isVisible());
    // Centred on the knob: (100 + 35, 20 + 15).
    QCOMPARE(toggle->glow()->geometry(), QRect(135 - 26, 35 - 26, 52, 52));
    toggle->move(10, 10);
    // Moving the switch carries the glow along with no further call: the knob is now at (10 + 35,
    // 10 + 15).
    QCOMPARE(toggle->glow()->geometry().center(), QRect(45 - 26, 25 - 26, 52, 52).center());
}

QTEST_MAIN(TestToggle)
#include "test-toggle.moc"
