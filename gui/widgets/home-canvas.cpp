/*
 * Each paint stacks faint gradients over a vertical one built from the theme's base colour, with
 * skin choosing their strength and which of them appear. For the animated variants a ticker
 * advances phase, which sways two lights, and drift, which moves a band down the canvas, and asks
 * for a repaint. The vignette comes last and so darkens the lights as well as the base.
 */
#include "gui/widgets/home-canvas.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/visible-timer.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace {

// Filled in bands of 64 rows: Qt spreads a taller fill of a gradient over
// worker threads, which the first paint would start and every paint wait for.
void fillBands(QPainter& painter, const QRectF& r, const QBrush& brush)
{
    // The gradient keeps the canvas's coordinates, so the bands join without a seam. A height of
    // 150 is filled as 64, 64 and 22.
    for (qreal y = r.top(); y < r.bottom(); y += 64)
        painter.fillRect(QRectF(r.left(), y, r.width(), qMin<qreal>(64, r.bottom() - y)), brush);
}

// A radial light of `colour` fading to nothing at its rim, over the whole canvas.
void fillLight(QPainter& painter, const QRectF& r, QPointF centre, double radius, QColor colour)
{
    QColor clear = colour;
    clear.setAlpha(0);
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour);
    // Beyond its rim the gradient goes on with its last colour, here transparent, so the rest of
    // the canvas stays as it was.
    gradient.setColorAt(1, clear);
    fillBands(painter, r, gradient);
}

QColor withAlphaF(QColor colour, double alphaF)
{
    colour.setAlphaF(qBound(0.0, alphaF, 1.0));
    return colour;
}

} // namespace

HomeCanvas::HomeCanvas(int variant, QWidget* parent) : QWidget(parent), skin(variant)
{
    if (!isAnimated(variant)) return;
    ticker = new VisibleTimer(16, this);
    ticker->setTimerType(Qt::PreciseTimer);
    connect(ticker, &QTimer::timeout, this, &HomeCanvas::homeCanvasTick);
    clock.start();
    ticker->setWanted(true);
}

void HomeCanvas::homeCanvasTick()
{
    const qint64 now = elapsedMs();
    // Measured time sets the pace, so late ticks do not slow the motion: phase takes about 12 s
    // for a turn and drift about 9 s for a pass. Two ticks in the same millisecond count as 16 ms.
    const double dt = now == lastTickMs ? 0.016 : (now - lastTickMs) / 1000.0;
    lastTickMs = now;
    phase += 0.52 * dt;
    if (phase > 6.283) phase -= 6.283;
    drift += 0.11 * dt;
    if (drift > 1) drift -= 1;
    update();
}

void HomeCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF r(rect());
    paintBase(painter, r);
    const double w = r.width();
    const double h = r.height();
    const QPointF c = r.center();
    const QColor text = paletteColor(kTextPrimary);
    if (isAnimated(skin)) paintMovingLayers(painter, r);
    if (skin == 4) fillLight(painter, r, QPointF(c.x(), 0.13 * h), 0.85 * w, themeAlpha(text, 34, 20));
    QRadialGradient vignette(c, 0.95 * h);
    // At a height of 600 the radius is 570, and the middle stays clear up to 313.5 px from the
    // centre.
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, lightTheme ? 10 : 66));
    fillBands(painter, r, vignette);
}

void HomeCanvas::paintBase(QPainter& painter, const QRectF& r) const
{
    // The lift is a percentage: 140 makes the top 40% brighter, while darker(128) divides the
    // brightness at the bottom by 1.28.
    const int lift = skin == 2 ? 140 : (skin == 4 || isAnimated(skin) ? 132 : 122);
    const QColor base = paletteColor(kBgBase);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, base.lighter(lift));
    gradient.setColorAt(0.42, base);
    gradient.setColorAt(1, base.darker(128));
    fillBands(painter, r, gradient);
    const int top = lightTheme ? 14 : (skin == 2 ? 26 : 12);
    QColor light = paletteColor(kTextPrimary);
    light.setAlpha(top);
    fillLight(painter, r, QPointF(r.center().x(), 0.16 * r.height()), 1.05 * r.width(), light);
}

void HomeCanvas::paintMovingLayers(QPainter& painter, const QRectF& r) const
{
    const double w = r.width();
    const double h = r.height();
    const double cx = r.center().x();
    const QColor text = paletteColor(kTextPrimary);
    // The alpha swings between 13 and 19 of 255 here and between 7 and 11 for the second light,
    // which sways the opposite way at a slower rate.
    fillLight(painter, r,
              QPointF(cx + 0.1 * w * std::sin(phase), 0.14 * h + 0.02 * h * std::cos(0.7 * phase)), 0.95 * w,
              withAlphaF(text, (3 * std::sin(phase) + 16) / 255));
    fillLight(painter, r, QPointF(cx - 0.14 * w * std::sin(0.6 * phase + 1.7), 0.3 * h), 0.8 * w,
              withAlphaF(text, (2 * std::sin(0.8 * phase + 2) + 9) / 255));
    // On a canvas 600 high the band is 108 high and its top runs from -90 to 690, so it has left
    // the bottom before drift wraps.
    const double y0 = 1.3 * h * drift - 0.15 * h;
    QLinearGradient band(0, y0, 0, y0 + 0.18 * h);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, withAlphaF(QColor(255, 255, 255), (lightTheme ? 3 : 5) / 255.0));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    fillBands(painter, r, band);
}
