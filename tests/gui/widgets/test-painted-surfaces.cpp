/*
 * Paints the decorated widgets into images and checks chosen pixels against colours worked out
 * from the palette, along with some geometry, timers and callbacks. A typical slot sizes a widget,
 * has it painted alone, then reads single pixels, with a tolerance where gradients or antialiasing
 * round. The coordinates follow from the sizes set in the same slot, so the two have to be changed
 * together. The theme is global and is put back to dark after each row.
 */
#include "gui/widgets/brand-mark.h"
#include "gui/widgets/cap-button.h"
#include "gui/widgets/home-canvas.h"
#include "gui/widgets/lux-bg.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/lux-cell.h"
#include "gui/widgets/lux-h-line.h"
#include "gui/widgets/lux-indicator.h"
#include "gui/widgets/lux-panel-champagne.h"
#include "gui/widgets/lux-panel-light.h"
#include "gui/widgets/lux-panel.h"
#include "gui/widgets/lux-rim.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/lux-top-plate.h"
#include "gui/widgets/lux-v-line.h"
#include "gui/widgets/lux-well-light.h"
#include "gui/widgets/lux-well.h"
#include "gui/widgets/lux-word.h"
#include "gui/widgets/nav-bar-canvas.h"
#include "gui/widgets/page-fade.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/status-dot.h"
#include "gui/widgets/visible-timer.h"
#include "widget-test-support.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QThreadPool>

#include <functional>

using Factory = std::function<QWidget*()>;
// Lets the test table store a Factory in a column and hand it back through QFETCH.
Q_DECLARE_METATYPE(Factory)

class TestPaintedSurfaces : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(WidgetTest::loadFonts()); }
    void cleanup() { WidgetTest::setTheme(false); }
    void background_data();
    void background();
    void indicator();
    void sheetsShareTheCanvasShade();
    void tallSheetPaintsOnItsOwnThread();
    void themes_data();
    void themes();
    void raisedSurfacesKeepClearCorners();
    void hairlines();
    void statusDot();
    void caption();
    void brandOutlinesMatchTheirText_data();
    void brandOutlinesMatchTheirText();
    void word();
    void pageFade();
};

void TestPaintedSurfaces::background_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("panelTop");
    QTest::addColumn<bool>("panel");
    QTest::newRow("panel") << QSize(200, 300) << 100 << true;
    // The panel ends 6 px above the bottom, at 300 - 6 = 294, so one that starts there has no
    // height left.
    QTest::newRow("panel below the bottom") << QSize(200, 300) << 294 << false;
    // 12 px is too narrow for a panel with space at its sides, so the plain base is expected.
    QTest::newRow("narrow") << QSize(12, 300) << 0 << false;
}

void TestPaintedSurfaces::background()
{
    QFETCH(QSize, size);
    QFETCH(int, panelTop);
    QFETCH(bool, panel);
    LuxBg bg;
    // An opaque widget gets no background from Qt before it paints, so it has to fill its whole
    // area itself.
    QVERIFY(bg.testAttribute(Qt::WA_OpaquePaintEvent));
    bg.panelTop = panelTop;
    bg.resize(size);
    const QImage image = WidgetTest::paintAlone(&bg);
    const QColor base = paletteColor(kBgBase);
    // Both samples lie outside the panel, at the left edge and below y = 294, so they show the
    // base colour in all the rows.
    QCOMPARE(WidgetTest::pixelAt(image, 2, size.height() / 2), base);
    QCOMPARE(WidgetTest::pixelAt(image, size.width() / 2, size.height() - 3), base);
    if (!panel) {
        // Samples down the middle column are enough here: a panel drawn by mistake would cross it.
        for (int y = 0; y < size.height(); y += 7)
            QCOMPARE(WidgetTest::pixelAt(image, size.width() / 2, y), base);
        return;
    }
    // The panel is lightest in its top row and has faded to the base by its middle, (100 + 294) /
    // 2 = 197. The row above it, y = 99, must be exactly the base, so nothing spills upwards.
    const QColor edge = paletteColor(kBgSurfaceAlt).lighter(112);
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 100, panelTop), edge, 2);
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 100, (panelTop + 294) / 2), base, 2);
    QCOMPARE(WidgetTest::pixelAt(image, 100, panelTop - 1), base);
}

void TestPaintedSurfaces::indicator()
{
    // At 28 px there is no room for a bar, and the widget must stay fully transparent instead of
    // drawing a stub.
    LuxIndicator narrow;
    narrow.resize(28, 6);
    const QImage none = WidgetTest::paintAlone(&narrow);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 28; ++x)
            QCOMPARE(WidgetTest::pixelAt(none, x, y).alpha(), 0);
    LuxIndicator wide;
    wide.resize(100, 6);
    const QImage image = WidgetTest::paintAlone(&wide);
    // Halfway down the bar's accent gradient.
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 50, 2),
                   mixColor(paletteColor(kAccentLight), paletteColor(kAccentDefault), 0.5), 8);
    // The glow reaches beyond the bar, faintly.
    const QColor glow = WidgetTest::pixelAt(image, 8, 2);
    // x = 8 is beside the bar: something must be there, but well below the strength of the bar
    // itself.
    QVERIFY(glow.alpha() > 0 && glow.alpha() < 44);
}

void TestPaintedSurfaces::sheetsShareTheCanvasShade()
{
    // The canvas owns both sheets. They lie 2 px apart, so a shade that runs on across the canvas
    // barely changes from the end of one to the start of the other.
    HomeCanvas canvas(4);
    canvas.resize(300, 600);
    auto* upper = new LuxSheet(&canvas);
    upper->setGeometry(20, 100, 260, 100);
    auto* lower = new LuxSheet(&canvas);
    lower->setGeometry(20, 202, 260, 100);
    // A sheet lets its parent show through, so it must not claim to be opaque, or Qt would skip
    // painting what lies beneath it.
    QVERIFY(!upper->testAttribute(Qt::WA_OpaquePaintEvent));
    // Row 97 of the upper sheet is canvas row 197 and row 3 of the lower one is 205: 8 rows of one
    // common shade, hence a tolerance of 1.
    const QColor upperBottom = WidgetTest::pixelAt(WidgetTest::paintAlone(upper), 130, 97);
    const QColor lowerTop = WidgetTest::pixelAt(WidgetTest::paintAlone(lower), 130, 3);
    COMPARE_COLOUR(upperBottom, lowerTop, 1);
    // Elsewhere a sheet shades over its own height: its top is the lighter end.
    QWidget plain;
    plain.resize(300, 600);
    // Same place and size as the lower sheet, but on a plain parent, so a difference in colour can
    // only come from the missing canvas.
    auto* alone = new LuxSheet(&plain);
    alone->setGeometry(20, 202, 260, 100);
    const QImage own = WidgetTest::paintAlone(alone);
    COMPARE_COLOUR(WidgetTest::pixelAt(own, 130, 2), paletteColor(kBgSurfaceAlt).lighter(135), 3);
    // Alone, the sheet begins at its lightest; on the canvas the same row is already some way down
    // the common shade.
    QVERIFY(qGray(WidgetTest::pixelAt(own, 130, 2).rgb()) > qGray(lowerTop.rgb()));
}

// The raster engine splits a shaded rectangle that tall over worker threads;
// the few pixels of shadow that show are not worth waking them.
void TestPaintedSurfaces::tallSheetPaintsOnItsOwnThread()
{
    // Linux lists one directory for each thread of the process here, so the number of entries is
    // the number of threads.
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    LuxSheet sheet;
    sheet.resize(380, 2000);
    // Waits for the pool's threads to finish and lets them go. Idle workers left from earlier
    // painting would otherwise be counted beforehand and reused unnoticed.
    QThreadPool::globalInstance()->waitForDone();
    const qsizetype before = threads();
    sheet.grab();
    // Fewer threads are fine, since an unrelated one may end in the meantime; only a new one is a
    // failure.
    QVERIFY(threads() <= before);
}

void TestPaintedSurfaces::themes_data()
{
    // The table holds functions, not widgets, so a surface is made when its row runs and is owned
    // by that run.
    QTest::addColumn<Factory>("make");
    QTest::addColumn<bool>("same");
    // The two Light surfaces look the same in both themes; the others must change with the theme.
    QTest::newRow("LuxPanelLight") << Factory([] { return new LuxPanelLight; }) << true;
    QTest::newRow("LuxWellLight") << Factory([] { return new LuxWellLight; }) << true;
    QTest::newRow("LuxCell") << Factory([] { return new LuxCell; }) << false;
    QTest::newRow("LuxPanel") << Factory([] { return new LuxPanel; }) << false;
    QTest::newRow("LuxPanelChampagne") << Factory([] { return new LuxPanelChampagne; }) << false;
    QTest::newRow("LuxRim") << Factory([] { return new LuxRim; }) << false;
    QTest::newRow("LuxWell") << Factory([] { return new LuxWell; }) << false;
    QTest::newRow("LuxTopPlate") << Factory([] { return new LuxTopPlate; }) << false;
    QTest::newRow("LuxSheet") << Factory([] { return new LuxSheet; }) << false;
    QTest::newRow("NavBarCanvas") << Factory([] { return new NavBarCanvas; }) << false;
    QTest::newRow("LuxBg") << Factory([] { return new LuxBg; }) << false;
}

void TestPaintedSurfaces::themes()
{
    QFETCH(Factory, make);
    QFETCH(bool, same);
    // One widget is painted under both themes, so a surface that fixed its colours when it was
    // made would come out the same twice and fail.
    std::unique_ptr<QWidget> surface(make());
    surface->resize(160, 90);
    WidgetTest::setTheme(false);
    const QImage dark = WidgetTest::paintAlone(surface.get());
    WidgetTest::setTheme(true);
    const QImage light = WidgetTest::paintAlone(surface.get());
    // Compares the images as a whole: a single differing pixel makes them unequal.
    QCOMPARE(dark == light, same);
    // Every surface paints its middle.
    QVERIFY(WidgetTest::pixelAt(dark, 80, 40).alpha() > 0);
}

void TestPaintedSurfaces::raisedSurfacesKeepClearCorners()
{
    // The rim's body is translucent on purpose; the others are solid inside.
    const QList<QPair<QWidget*, int>> shaped{
        {new LuxCell, 255}, {new LuxPanel, 255}, {new LuxWell, 255}, {new LuxRim, 60}};
    // The list holds plain pointers without a parent, so the loop deletes each widget after its
    // last check.
    for (const auto& [w, alpha] : shaped) {
        w->resize(120, 80);
        const QImage image = WidgetTest::paintAlone(w);
        // The corner pixels lie outside the rounded shape and must be left untouched, so that
        // whatever is behind shows there.
        QCOMPARE(WidgetTest::pixelAt(image, 0, 0).alpha(), 0);
        QCOMPARE(WidgetTest::pixelAt(image, 119, 0).alpha(), 0);
        QCOMPARE(WidgetTest::pixelAt(image, 60, 40).alpha(), alpha);
        delete w;
    }
    // The cell's edge line: white at alpha 18 over the body, one and a half pixels down.
    LuxCell cell;
    cell.resize(120, 80);
    const QImage image = WidgetTest::paintAlone(&cell);
    // Row 1 has the edge line and row 4 only the body, so the first must be brighter.
    QVERIFY(qGray(WidgetTest::pixelAt(image, 60, 1).rgb()) > qGray(WidgetTest::pixelAt(image, 60, 4).rgb()));
}

void TestPaintedSurfaces::hairlines()
{
    LuxHLine line(64);
    QCOMPARE(line.height(), 1);
    line.resize(200, 1);
    const QImage h = WidgetTest::paintAlone(&line);
    // The argument, 64, is the alpha at the middle. It falls to about 0 at the ends, and at x =
    // 150, halfway out, it has to be below 40.
    QVERIFY(std::abs(WidgetTest::pixelAt(h, 100, 0).alpha() - 64) <= 1);
    QVERIFY(WidgetTest::pixelAt(h, 0, 0).alpha() <= 1);
    QVERIFY(WidgetTest::pixelAt(h, 150, 0).alpha() < 40);
    LuxVLine vertical;
    QCOMPARE(vertical.width(), 1);
    vertical.resize(1, 100);
    const QImage v = WidgetTest::paintAlone(&vertical);
    // Made without an argument, the vertical line peaks at an alpha of 34 and fades towards its
    // ends in the same way.
    QVERIFY(std::abs(WidgetTest::pixelAt(v, 0, 50).alpha() - 34) <= 1);
    QVERIFY(WidgetTest::pixelAt(v, 0, 0).alpha() <= 1);
}

void TestPaintedSurfaces::statusDot()
{
    StatusDot dot;
    QCOMPARE(dot.size(), QSize(14, 14));
    QCOMPARE(dot.timer()->interval(), 30);
    // The pulse timer is wanted only while the dot is on, so an idle dot causes no repaints.
    QVERIFY(!dot.timer()->isWanted());
    // Idle: a grey core, nothing at the rim.
    QImage image = WidgetTest::paintAlone(&dot);
    QColor core = WidgetTest::pixelAt(image, 7, 7);
    QVERIFY(std::abs(core.alpha() - 150) <= 2);
    QCOMPARE(WidgetTest::pixelAt(image, 0, 7).alpha(), 0);
    dot.setOn(true);
    QVERIFY(dot.timer()->isWanted());
    image = WidgetTest::paintAlone(&dot);
    // The core is 6 px high in a 14 px widget and starts at y = 4. The centre of row 6 is at 6.5,
    // so the gradient stands at (6.5 - 4) / 6 = 2.5 / 6.
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 7, 6),
                   mixColor(paletteColor(kAccentLight).lighter(115), paletteColor(kAccentDefault), 2.5 / 6),
                   10);
    // Switched on, the dot gets a halo that reaches almost to the rim, where the idle one showed
    // nothing.
    QVERIFY(WidgetTest::pixelAt(image, 1, 7).alpha() > 0);
    // One tick adds 0.05 and a full turn of 6.283 is taken off: 6.26 + 0.05 - 6.283 = 0.027. The
    // remainder is kept, not set to 0, so the pulse has no jump. The next tick gives 0.077.
    dot.phase = 6.26;
    dot.dotPulseTick();
    QVERIFY(std::abs(dot.phase - 0.027) < 1e-9);
    dot.dotPulseTick();
    QVERIFY(std::abs(dot.phase - 0.077) < 1e-9);
}

void TestPaintedSurfaces::caption()
{
    LuxCaption caption;
    QCOMPARE(caption.height(), 34);
    caption.resize(400, 34);
    // Showing the caption makes its layout place the buttons; the positions below mean nothing
    // before that.
    caption.show();
    QCOMPARE(caption.themeButton()->kind(), int(CapButton::ThemeSwitch));
    // Every button and the dot lie in the rightmost 170 px, the drag area left free.
    for (QWidget* w :
         {static_cast<QWidget*>(caption.themeButton()), static_cast<QWidget*>(caption.dot),
          static_cast<QWidget*>(caption.minimizeButton()), static_cast<QWidget*>(caption.closeButton())})
        QVERIFY(w->geometry().left() >= 400 - 170);
    // QRect::right() is the last pixel inside, left + width - 1, so a gap of 6 px reads as 400 - 6
    // - 1 = 393.
    QCOMPARE(caption.closeButton()->geometry().right(), 400 - 6 - 1);
    // The dot's 14 rows run from 10 to 23, and QRect rounds their centre down to 16, one less than
    // half of 34.
    QCOMPARE(caption.dot->geometry().center().y(), 17 - 1);
    // Empty callbacks do nothing; set ones run.
    caption.closeButton()->onClick();
    QStringList calls;
    caption.onMinimize = [&calls] { calls << QStringLiteral("min"); };
    caption.onClose = [&calls] { calls << QStringLiteral("close"); };
    caption.onThemeToggle = [&calls] { calls << QStringLiteral("theme"); };
    caption.themeButton()->onClick();
    caption.minimizeButton()->onClick();
    caption.closeButton()->onClick();
    // The list shows that each button reached its own callback, once, and in the order of the
    // clicks.
    QCOMPARE(calls, (QStringList{QStringLiteral("theme"), QStringLiteral("min"), QStringLiteral("close")}));
    // The logo tile is painted in the accent at the left.
    const QImage image = WidgetTest::paintAlone(&caption);
    // The logo tile starts at y = 9 and is 16 px high. The centre of row 20 is at 20.5, which puts
    // the gradient at (20.5 - 9) / 16 = 11.5 / 16. x = 14 is inside the tile but beside its
    // letter.
    COMPARE_COLOUR(WidgetTest::pixelAt(image, 14, 20),
                   mixColor(paletteColor(kAccentLight).lighter(112), paletteColor(kAccentDefault), 11.5 / 16),
                   10);
}

namespace {

// Black on white turns a pixel's grey level into a measure of ink: 255 is untouched, 0 fully
// covered. Text and outline go through the same setup, so they can be compared pixel by pixel.
QImage inkOnWhite(const std::function<void(QPainter&)>& draw)
{
    QImage image(120, 34, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    draw(painter);
    return image;
}

// The smallest box around the pixels at least about half covered; fainter edge pixels do not widen
// it. Without such a pixel the box stays empty.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

void TestPaintedSurfaces::brandOutlinesMatchTheirText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<qreal>("spacing");
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<int>("align");
    QTest::addColumn<bool>("word");
    // Mean grey-level difference over the ink's box; a shift by one pixel gives
    // about twice as much.
    QTest::addColumn<double>("tolerance");
    QTest::newRow("monogram") << QStringLiteral("O") << 10 << 0.0 << QRectF(12, 9, 16, 16)
                              << int(Qt::AlignCenter) << false << 70.0;
    // The box is wider than the 120 px image, which does no harm: the word is aligned to the left
    // and the box only sets where it begins.
    QTest::newRow("word") << QStringLiteral("ORVO") << 12 << 3.0 << QRectF(36, 0, 260, 34)
                          << int(Qt::AlignLeft | Qt::AlignVCenter) << true << 35.0;
}

// The caption draws its brand from stored outlines: they must still be the
// text, in the place and size the caption's text had.
void TestPaintedSurfaces::brandOutlinesMatchTheirText()
{
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(qreal, spacing);
    QFETCH(QRectF, box);
    QFETCH(int, align);
    QFETCH(bool, word);
    QFETCH(double, tolerance);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    if (spacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    // The text is drawn as letters and then as the stored path. A change of font, size, spacing or
    // box in one of them alone shows up as a shift or a difference in shading.
    const QImage typed = inkOnWhite([&](QPainter& painter) {
        painter.setFont(font);
        painter.drawText(box, align, text);
    });
    const QImage outlined = inkOnWhite([&](QPainter& painter) {
        painter.fillPath(word ? brandWordPath() : brandMonogramPath(), Qt::black);
    });
    const QRect expected = inkBox(typed);
    const QRect drawn = inkBox(outlined);
    // Without ink there would be nothing to compare, and the area used as a divisor below would be
    // 0.
    QVERIFY(!expected.isEmpty());
    // The four edges are compared separately, so a change of size is caught as well as a shift.
    // One pixel either way is accepted.
    const QMargins apart(drawn.left() - expected.left(), drawn.top() - expected.top(),
                         drawn.right() - expected.right(), drawn.bottom() - expected.bottom());
    QVERIFY2(std::max({std::abs(apart.left()), std::abs(apart.top()), std::abs(apart.right()),
                       std::abs(apart.bottom())}) <= 1,
             qPrintable(QStringLiteral("ink box %1,%2 %3x%4")
                            .arg(drawn.x())
                            .arg(drawn.y())
                            .arg(drawn.width())
                            .arg(drawn.height())));
    // Their shading may differ at the edges, not their shapes.
    double difference = 0;
    // Sums the grey differences over the text's box and divides by its area, so the limit does not
    // depend on how large the ink is.
    for (int y = expected.top(); y <= expected.bottom(); ++y)
        for (int x = expected.left(); x <= expected.right(); ++x)
            difference += std::abs(qGray(typed.pixel(x, y)) - qGray(outlined.pixel(x, y)));
    const double mean = difference / (expected.width() * expected.height());
    QVERIFY2(mean < tolerance, qPrintable(QString::number(mean)));
}

void TestPaintedSurfaces::word()
{
    LuxWord word(QStringLiteral("Disconnected"));
    word.setStyleSheet(QStringLiteral("color:#FAFAFA;background:transparent;border:none;"));
    QFont font = word.font();
    font.setPixelSize(38);
    font.setWeight(QFont::Bold);
    word.setFont(font);
    word.resize(300, 46);
    // A style sheet takes effect when the widget is polished, which normally happens on showing
    // it. This one is not shown, so it is asked for here.
    word.ensurePolished();
    const QImage image = WidgetTest::paintAlone(&word);
    // Two kinds of pixel are counted: opaque ones near the text colour, whose grey level is about
    // 250, and dark ones of at least some strength, which can only be the shadow. The limits are
    // low, since they prove presence and not shape.
    int bright = 0;
    int shadow = 0;
    for (int y = 0; y < 46; ++y) {
        for (int x = 0; x < 300; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 250 && qGray(c.rgb()) > 240) ++bright;
            if (c.alpha() > 60 && qGray(c.rgb()) < 30) ++shadow;
        }
    }
    QVERIFY(bright > 200);
    QVERIFY(shadow > 20);
}

void TestPaintedSurfaces::pageFade()
{
    PageFade fade;
    fade.resize(40, 40);
    // The fade lies over the page, so clicks have to pass through it.
    QVERIFY(fade.testAttribute(Qt::WA_TransparentForMouseEvents));
    QPixmap snapshot(40, 40);
    snapshot.fill(QColor(200, 0, 0));
    // Full alpha without a snapshot must paint nothing at all, not a blank cover.
    fade.setAlpha(1.0);
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&fade), 20, 20).alpha(), 0);
    fade.snapshot = snapshot;
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&fade), 20, 20), QColor(200, 0, 0));
    fade.setAlpha(0.5);
    // 0.5 * 255 = 127.5, so 127 to 129 is accepted.
    QVERIFY(std::abs(WidgetTest::pixelAt(WidgetTest::paintAlone(&fade), 20, 20).alpha() - 128) <= 1);
    // 0.001 * 255 is about 0.26, less than one step of alpha, so the end of a fade leaves no
    // trace.
    fade.setAlpha(0.001);
    QCOMPARE(WidgetTest::pixelAt(WidgetTest::paintAlone(&fade), 20, 20).alpha(), 0);
}

QTEST_MAIN(TestPaintedSurfaces)
#include "test-painted-surfaces.moc"
