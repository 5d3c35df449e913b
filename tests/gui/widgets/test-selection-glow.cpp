/*
 * Checks the selection glow from its arithmetic up to the widget. The first cases test the float
 * fields and the falloff curve on small numbers, the next ones the pixmaps of glowPixmap and the
 * cache they share. The rest attach a SelectionGlow to a target with glowSelected and check that
 * it follows the target's position, visibility, enabled state, parent and lifetime. Positions are
 * in logical pixels: the accent glow is 46 wide, so its corner lies 23 left of and above the
 * anchor.
 */
#include "gui/base/theme-engine.h"
#include "gui/widgets/glow-fields.h"
#include "gui/widgets/selection-glow.h"
#include "widget-test-support.h"

#include <QTest>

#include <cmath>

// Also runs with QT_SCALE_FACTOR=2: expectations follow the screen's ratio.
class TestSelectionGlow : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, also after a failure, so a switch to the
    // light theme can't leak into the next case.
    void cleanup() { WidgetTest::setTheme(false); }
    void screenHasTheScaledRatio();
    void disc();
    void taps_data();
    void taps();
    void blendKeepsFlatFields();
    void falloff_data();
    void falloff();
    void pixmapSizes_data();
    void pixmapSizes();
    void cacheSharesLooks();
    void haloFadesToNothing();
    void placedOnTheAnchor();
    void followsHideShowAndAncestors();
    void disabledTargetDims();
    void stacksUnderLaterSiblings();
    void foreignHostIsReplaced();
    void goesWithItsTarget();
};

namespace {
double screenRatio()
{
    return qApp->devicePixelRatio();
}
} // namespace

void TestSelectionGlow::screenHasTheScaledRatio()
{
    // Guards the cases that use screenRatio(): if the platform ignored the factor, a run at 2
    // would quietly repeat the run at 1. The equality expects a screen whose own ratio is 1.
    QCOMPARE(screenRatio(), qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
}

void TestSelectionGlow::disc()
{
    const GlowField field = glowDisc(40, 10);
    double area = 0;
    for (float v : field)
        area += v;
    // The cells hold coverage, so their sum approximates the disc's area: pi times 10 squared,
    // about 314.16.
    QVERIFY(std::abs(area - M_PI * 100) < 1.0);
    // Fields are stored row by row, so cell (x, y) of this one is at y * 40 + x.
    QCOMPARE(field[20 * 40 + 20], 1.0f);
    QCOMPARE(field[0], 0.0f);
    // Cells the rim crosses are partly covered.
    const float edge = field[13 * 40 + 12];
    QVERIFY(edge > 0.2f && edge < 0.8f);
}

void TestSelectionGlow::taps_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("value");
    // 2 x 2 field: 0 1 / 2 3.
    QTest::newRow("cell centre") << 1.0f << 0.0f << 1.0f;
    // Whole coordinates fall on cell centres and fractions mix the neighbours: halfway between 0
    // and 1 gives 0.5, and the middle of all four gives 6 / 4 = 1.5.
    QTest::newRow("between columns") << 0.5f << 0.0f << 0.5f;
    QTest::newRow("middle") << 0.5f << 0.5f << 1.5f;
    // Coordinates outside the field are pulled to its edge: (-3, 1) reads cell (0, 1), which holds
    // 2, and (5, 9) reads cell (1, 1), which holds 3.
    QTest::newRow("clamped left") << -3.0f << 1.0f << 2.0f;
    QTest::newRow("clamped below right") << 5.0f << 9.0f << 3.0f;
}

void TestSelectionGlow::taps()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(float, value);
    const GlowField field{0, 1, 2, 3};
    QCOMPARE(glowTap(field, 2, 2, x, y), value);
}

void TestSelectionGlow::blendKeepsFlatFields()
{
    const GlowField flat(16 * 16, 0.25f);
    // Halving 16 x 16 gives 64 cells. The border cells are checked as well, so samples that reach
    // past the edge must not count as zero and darken it.
    const GlowField half = glowBlend4(flat, 16, 16, 8, 8, 1);
    QCOMPARE(half.size(), size_t(64));
    for (float v : half)
        QVERIFY(std::abs(v - 0.25f) < 1e-6f);
    // The pyramid's weights sum to one: a flat field stays flat.
    const GlowField tiers = glowTiers(flat, 16, 16, 24, 0, 1.0);
    for (float v : tiers)
        QVERIFY(std::abs(v - 0.25f) < 1e-5f);
}

void TestSelectionGlow::falloff_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("value");
    QTest::newRow("centre") << 0.0 << 1.0;
    // For radius 23 the strength stays full up to 18 and drops to zero over the last 5 pixels.
    // 20.5 is the middle of that stretch and gives 0.5.
    QTest::newRow("radius - 5") << 18.0 << 1.0;
    QTest::newRow("halfway") << 20.5 << 0.5;
    QTest::newRow("radius") << 23.0 << 0.0;
    QTest::newRow("beyond") << 30.0 << 0.0;
}

void TestSelectionGlow::falloff()
{
    QFETCH(double, distance);
    QFETCH(double, value);
    QCOMPARE(glowFalloff(23, distance), value);
}

void TestSelectionGlow::pixmapSizes_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("side");
    QTest::newRow("accent") << 0 << 46;
    QTest::newRow("toggle") << 1 << 52;
}

void TestSelectionGlow::pixmapSizes()
{
    QFETCH(int, which);
    QFETCH(int, side);
    const GlowSpec spec = which == 0 ? kAccentGlow : kToggleGlow;
    const QPixmap one = glowPixmap(spec, QColor(255, 201, 141), 1.0);
    QCOMPARE(one.size(), QSize(side, side));
    // At ratio 2 the pixmap holds twice the device pixels per side but keeps its logical size, so
    // a widget can be sized without regard to the ratio.
    const QPixmap two = glowPixmap(spec, QColor(255, 201, 141), 2.0);
    QCOMPARE(two.size(), QSize(2 * side, 2 * side));
    QCOMPARE(two.devicePixelRatio(), 2.0);
    QCOMPARE(two.deviceIndependentSize(), QSizeF(side, side));
}

void TestSelectionGlow::cacheSharesLooks()
{
    const QColor accent = tc(QColor(253, 186, 116));
    const QPixmap first = glowPixmap(kAccentGlow, accent, 1.5);
    // Only differences from this count are compared, because earlier cases in the same run have
    // asked for pixmaps too.
    const int count = glowCacheCount();
    // Equal cache keys mean that both QPixmap objects share the same pixel data, not just equal
    // pictures.
    QCOMPARE(glowPixmap(kAccentGlow, accent, 1.5).cacheKey(), first.cacheKey());
    QCOMPARE(glowCacheCount(), count);
    // Another ratio, another theme's accent: each its own look.
    glowPixmap(kAccentGlow, accent, 3.0);
    QCOMPARE(glowCacheCount(), count + 1);
    WidgetTest::setTheme(true);
    // tc() has to be called again after the theme switch, since it answers for the current theme.
    // If both themes gave the same accent, the last count below would prove nothing.
    const QColor lightAccent = tc(QColor(253, 186, 116));
    QVERIFY(lightAccent != accent);
    glowPixmap(kAccentGlow, lightAccent, 1.5);
    QCOMPARE(glowCacheCount(), count + 2);

    // Two glows on one screen share a pixmap built for that screen's ratio.
    QWidget parent;
    auto* a = new QWidget(&parent);
    auto* b = new QWidget(&parent);
    SelectionGlow* glowA = glowSelected(a, nullptr);
    SelectionGlow* glowB = glowSelected(b, nullptr);
    QCOMPARE(glowA->pixmap().cacheKey(), glowB->pixmap().cacheKey());
    QCOMPARE(glowA->pixmap().devicePixelRatio(), screenRatio());
}

void TestSelectionGlow::haloFadesToNothing()
{
    const double dpr = screenRatio();
    const QImage image = glowPixmap(kAccentGlow, QColor(255, 201, 141), dpr).toImage();
    const double c = image.width() * 0.5;
    int beyond = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Measured from the pixel's centre and divided by the ratio to get logical pixels. At
            // ratio 1 the corner pixel lies hypot(22.5, 22.5), about 31.8, from the middle and
            // must be clear.
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / dpr;
            if (d < 23) continue;
            ++beyond;
            QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        }
    }
    // Makes sure the loop really met pixels outside the radius and did not pass by testing none.
    QVERIFY(beyond > 0);
    const QColor centre = image.pixelColor(int(c), int(c));
    QVERIFY2(centre.alpha() > 150, WidgetTest::describe(centre));
    COMPARE_COLOUR(QColor(centre.red(), centre.green(), centre.blue()), QColor(255, 201, 141), 3);
    // Strength falls off steadily from the centre outwards.
    int last = 256;
    // Walks right along the middle row in steps of two logical pixels. The start value of 256 is
    // above any alpha, so the first comparison holds.
    for (int x = int(c); x < image.width(); x += int(2 * dpr)) {
        const int alpha = qAlpha(image.pixel(x, int(c)));
        QVERIFY(alpha <= last);
        last = alpha;
    }
}

void TestSelectionGlow::placedOnTheAnchor()
{
    QWidget parent;
    parent.resize(200, 200);
    auto* target = new QWidget(&parent);
    target->setGeometry(50, 60, 24, 24);
    // With no host given, the target's parent carries the glow.
    SelectionGlow* glow = glowSelected(target, nullptr);
    QCOMPARE(glow->parentWidget(), &parent);
    // The anchor starts at the target's centre: 50 + 12 = 62 and 60 + 12 = 72, less half the
    // glow's side.
    QCOMPARE(glow->geometry(), QRect(62 - 23, 72 - 23, 46, 46));
    QVERIFY(glow->testAttribute(Qt::WA_TransparentForMouseEvents));
    parent.show();
    QVERIFY(glow->isVisible());
    target->move(10, 20);
    QCOMPARE(glow->geometry().topLeft(), QPoint(22 - 23, 32 - 23));
    // The anchor is in the target's own coordinates, so (0, 0) is its corner, at (10, 20) in the
    // parent.
    glow->setAnchor(QPointF(0, 0));
    syncGlow(glow);
    QCOMPARE(glow->geometry().topLeft(), QPoint(10 - 23, 20 - 23));
}

void TestSelectionGlow::followsHideShowAndAncestors()
{
    QWidget host;
    host.resize(300, 300);
    auto* middle = new QWidget(&host);
    middle->setGeometry(40, 40, 200, 200);
    auto* target = new QWidget(middle);
    target->setGeometry(10, 10, 24, 24);
    SelectionGlow* glow = glowSelected(target, &host);
    host.show();
    QCOMPARE(glow->parentWidget(), &host);
    // The glow is a child of the host, so the offsets add up: 40 + 10 + 12 = 62 on both axes.
    QCOMPARE(glow->geometry().topLeft(), QPoint(62 - 23, 62 - 23));
    // An ancestor between the target's parent and the host moves: so does the glow.
    middle->move(100, 0);
    QCOMPARE(glow->geometry().topLeft(), QPoint(122 - 23, 22 - 23));
    target->hide();
    QVERIFY(glow->isHidden());
    // Moved while hidden, so the glow must be placed afresh when the target comes back: 100 + 20 +
    // 12 = 132 and 0 + 20 + 12 = 32.
    target->move(20, 20);
    target->show();
    QVERIFY(glow->isVisible());
    QCOMPARE(glow->geometry().topLeft(), QPoint(132 - 23, 32 - 23));
    // The glow can be switched off on its own while its target stays visible.
    glow->setShown(false);
    syncGlow(glow);
    QVERIFY(glow->isHidden());
}

void TestSelectionGlow::disabledTargetDims()
{
    QWidget parent;
    parent.resize(100, 100);
    auto* target = new QWidget(&parent);
    target->setGeometry(30, 30, 24, 24);
    SelectionGlow* glow = glowSelected(target, nullptr);
    parent.show();
    const int bright = WidgetTest::pixelAt(WidgetTest::paintAlone(glow), 23, 23).alpha();
    target->setEnabled(false);
    const int dim = WidgetTest::pixelAt(WidgetTest::paintAlone(glow), 23, 23).alpha();
    QVERIFY(bright > 150);
    // A disabled target draws its glow at 45 %: a centre alpha of 200 would become 90. Two steps
    // of slack allow for rounding.
    QVERIFY2(std::abs(dim - bright * 0.45) <= 2, qPrintable(QStringLiteral("%1 %2").arg(dim).arg(bright)));
}

void TestSelectionGlow::stacksUnderLaterSiblings()
{
    QWidget parent;
    auto* before = new QWidget(&parent);
    auto* target = new QWidget(&parent);
    auto* label = new QWidget(&parent);
    auto* chevron = new QWidget(&parent);
    SelectionGlow* glow = glowSelected(target, nullptr);
    // The order of children() is the stacking order, last on top. The glow is created last, yet it
    // must sit just above its target and below the siblings that follow.
    const QObjectList order = parent.children();
    const auto at = [&order](QObject* o) { return order.indexOf(o); };
    QVERIFY(at(before) < at(target));
    QVERIFY(at(target) < at(glow));
    QVERIFY(at(glow) < at(label));
    QVERIFY(at(label) < at(chevron));
}

void TestSelectionGlow::foreignHostIsReplaced()
{
    QWidget parent;
    QWidget stranger;
    auto* target = new QWidget(&parent);
    // The stranger is no ancestor of the target, so it can't carry the glow, and the target's
    // parent is taken instead.
    SelectionGlow* glow = glowSelected(target, &stranger);
    QCOMPARE(glow->host(), &parent);
    QCOMPARE(glow->parentWidget(), &parent);
    // Moved to another parent: the glow follows on its next placement.
    QWidget other;
    target->setParent(&other);
    QCOMPARE(glow->parentWidget(), &other);
    // Without a parent the target has no widget to carry the glow, so the glow hides. The target
    // also has no owner now, hence the delete below.
    target->setParent(nullptr);
    QVERIFY(glow->isHidden());
    delete target;
}

void TestSelectionGlow::goesWithItsTarget()
{
    QWidget parent;
    auto* target = new QWidget(&parent);
    QPointer<SelectionGlow> glow = glowSelected(target, nullptr);
    delete target;
    // QTRY_VERIFY runs the event loop while it waits, so a deferred deletion of the glow counts as
    // well.
    QTRY_VERIFY(glow.isNull());
}

QTEST_MAIN(TestSelectionGlow)
#include "test-selection-glow.moc"
