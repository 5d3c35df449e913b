/*
 * Paints a round connect button and animates it from one timer. setState stores the connection
 * state and decides whether ticks are needed. Each tick advances phase, which drives the busy arcs
 * and glyph pulse, spin, which drives the halo's breath, and level, which eases between 0 and 1
 * towards the connected look. paintEvent only reads these values, layering halo, body, rings and
 * glyph in that order.
 */
#include "gui/widgets/lux-orb.h"

#include "gui/base/connection-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"
#include "gui/widgets/visible-timer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

LuxOrb::LuxOrb(QWidget* parent) : QWidget(parent), ticker(new VisibleTimer(16, this))
{
    setFixedSize(196, 196);
    setCursor(Qt::PointingHandCursor);
    makeTransparent(this);
    connect(ticker, &QTimer::timeout, this, &LuxOrb::orbTick);
}

void LuxOrb::setState(int value)
{
    connection = value;
    wantTicks();
    update();
}

// A settled, disconnected orb is still: no ticks, so an idle window costs
// nothing. Busy arcs, the easing level and the connected halo's breath move.
void LuxOrb::wantTicks()
{
    const double target = connection == kConnected ? 1.0 : 0.0;
    // The exact comparison of level and target works because orbTick snaps level onto the target
    // at the end.
    ticker->setWanted(isBusyState(connection) || connection == kConnected || level != target);
}

// Settled states name what a click is for, busy ones what is going on. Any other state reads as
// Connect.
QString LuxOrb::label(int state)
{
    switch (state) {
    case kConnecting:
        return t("Connecting", "Подключение");
    case kDisconnecting:
        return t("Disconnecting", "Отключение");
    case kConnected:
        return t("Disconnect", "Отключить");
    default:
        return t("Connect", "Подключить");
    }
}

void LuxOrb::orbTick()
{
    // At 16 ms a tick, 0.016 makes one lap of phase in about a second, and 0.03 makes one turn of
    // spin in about 3.4 seconds.
    phase += 0.016;
    if (phase > 1) phase -= 1;
    spin += 0.03;
    if (spin > 6.283) spin -= 6.283;
    const double target = connection == kConnected ? 1.0 : 0.0;
    // Closes a tenth of the gap per tick: 0, 0.1, 0.19 and so on. From 0 to 1 the snap comes after
    // 53 ticks, about 0.85 seconds.
    level += (target - level) * 0.1;
    if (std::abs(target - level) < 0.004) level = target;
    // Asked again after the easing, so the tick that settles a disconnected orb also stops the
    // timer.
    wantTicks();
    update();
}

void LuxOrb::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
    QWidget::mouseReleaseEvent(event);
}

void LuxOrb::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QWidget::enterEvent(event);
}

void LuxOrb::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void LuxOrb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const QRectF d(c.x() - 78, c.y() - 78, 156, 156);
    paintHalo(painter, c);
    paintBody(painter, d);
    paintRings(painter, d);
    paintGlyph(painter, c);
}

void LuxOrb::paintHalo(QPainter& painter, QPointF c) const
{
    const double b = hovered ? 0.5 : 0.15;
    // Blends a fixed strength into a full swing. At level 0 it is b, so hovering shows; at level
    // 1, b cancels out and the sine runs from 0 to 1.
    const double breath = b + (0.5 * std::sin(spin) + 0.5 - b) * level;
    QColor glow = paletteColor(kAccentLight);
    QColor clear = glow;
    // The alpha is 5 for an idle orb, 7 when hovered, and moves between 16 and 26 when connected.
    glow.setAlpha(qBound(0, int(std::floor((5 * level + 5) * breath + 11 * level + 5)), 255));
    clear.setAlpha(0);
    QRadialGradient halo(c, 98);
    // The fade starts at 0.6 * 98, about 59 px, under the 78 px disc, so only its outer part shows
    // around the rim.
    halo.setColorAt(0.6, glow);
    halo.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(c, 98, 98);
}

void LuxOrb::paintBody(QPainter& painter, const QRectF& d) const
{
    painter.setPen(Qt::NoPen);
    for (int n = 3; n >= 1; --n) {
        // Integer division gives alphas 6, 10 and 20 in the dark theme, from the lowest ellipse to
        // the highest.
        painter.setBrush(QColor(0, 0, 0, (lightTheme ? 8 : 20) / n));
        painter.drawEllipse(d.adjusted(0, n + 1, 0, n + 2));
    }
    QLinearGradient body = vGradient(d, paletteColor(kBgSurfaceAlt).lighter(140), paletteColor(kBgSurface));
    body.setColorAt(0.55, paletteColor(kBgSurfaceAlt));
    painter.setBrush(body);
    painter.drawEllipse(d.adjusted(3, 3, -3, -3));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, lightTheme ? 120 : 26), 1.2));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock, so this runs
    // from 20 to 160 degrees across the top.
    painter.drawArc(d.adjusted(5, 5, -5, -5), 20 * 16, 140 * 16);
    if (level > 0.01) {
        // The sheen pen stays set and outlines the tint.
        QColor tint = paletteColor(kAccentLight);
        tint.setAlpha(int(std::floor(level * 14)));
        painter.setBrush(tint);
        painter.drawEllipse(d.adjusted(3, 3, -3, -3));
    }
    painter.setBrush(Qt::NoBrush);
    const int top = lightTheme ? 110 : (hovered ? 92 : 70);
    painter.setPen(
        QPen(QBrush(vGradient(d, tokenAlpha(kTextPrimary, top, top), tokenAlpha(kTextPrimary, 18, 40))), 2));
    painter.drawEllipse(d);
}

void LuxOrb::paintRings(QPainter& painter, const QRectF& d) const
{
    const QRectF ring = d.adjusted(1, 1, -1, -1);
    QColor accent = paletteColor(kAccentLight);
    if (level > 0.01) {
        accent.setAlpha(int(std::floor(level * 255)));
        painter.setPen(QPen(accent, 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 90 * 16, -360 * 16);
    }
    // While connecting, level eases to or stays at 0, so the arcs reach full strength. After a
    // connected state they fade in as the full ring fades out.
    if (!isBusyState(connection) || level >= 0.99) return;
    // A growing phase lowers the angle, which turns the arcs clockwise: phase 0 starts at the top,
    // 0.25 at three o'clock.
    const double a = 90 - phase * 360;
    accent.setAlpha(int(std::floor((1 - level) * 255)));
    painter.setPen(QPen(accent, 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, int(a * 16), -110 * 16);
    accent.setAlpha(int(std::floor((1 - level) * 70)));
    painter.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The fainter arc follows the main one, ending 40 degrees behind its start.
    painter.drawArc(ring, int((a + 110) * 16), -70 * 16);
}

void LuxOrb::paintGlyph(QPainter& painter, QPointF c) const
{
    QColor colour = mixColor(paletteColor(kTextSecondary), paletteColor(kAccentLight), level);
    // The opacity pulses between 0.1 and 1, once per lap of the arcs.
    if (isBusyState(connection)) colour.setAlphaF(qBound(0.0, 0.45 * std::sin(6.283 * phase) + 0.55, 1.0));
    painter.setPen(QPen(colour, 2.8, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF square(c.x() - 14, c.y() - 24, 28, 28);
    QPainterPath glyph;
    // Moving to the arc's start first avoids a stray line from the path's origin. The 300 degree
    // sweep leaves a 60 degree gap at the top, which the vertical stroke passes through.
    glyph.arcMoveTo(square, 60);
    glyph.arcTo(square, 60, -300);
    glyph.moveTo(c.x(), c.y() - 31);
    glyph.lineTo(c.x(), c.y() - 17);
    painter.drawPath(glyph);

    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(font);
    painter.setPen(mixColor(paletteColor(kTextSecondary), paletteColor(kTextPrimary), level));
    painter.drawText(QRectF(c.x() - 70, c.y() + 16, 140, 20), Qt::AlignCenter, label(connection).toUpper());
}
