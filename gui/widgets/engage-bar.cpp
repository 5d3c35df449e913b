/*
 * setState turns a connection state into motion: it picks which ticker runs and, for the two
 * settled states, starts a glide of the knob. The tickers advance shimmer and glow and ask for a
 * repaint, while the glide writes knobPos through the knob property. Painting only reads these
 * values, so the fill, the label colour and the knob follow knobPos together. A click goes out
 * through onClick and does not itself change the state.
 */
#include "gui/widgets/engage-bar.h"

#include "gui/base/connection-state.h"
#include "gui/widgets/lux-orb.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"
#include "gui/widgets/visible-timer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRadialGradient>

#include <cmath>

EngageBar::EngageBar(QWidget* parent)
    : QWidget(parent), shimmerTicker(new VisibleTimer(16, this)), glowTicker(new VisibleTimer(40, this))
{
    setFixedHeight(88);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_MouseTracking);
    connect(shimmerTicker, &QTimer::timeout, this, &EngageBar::engageShimmerTick);
    connect(glowTicker, &QTimer::timeout, this, &EngageBar::engageGlowTick);
}

void EngageBar::setState(int value)
{
    if (value == connection) return;
    connection = value;
    if (value == kConnected) {
        shimmerTicker->setWanted(false);
        glowTicker->setWanted(true);
        animateKnob(1.0);
    } else if (value == kDisconnected) {
        shimmerTicker->setWanted(false);
        glowTicker->setWanted(false);
        animateKnob(0.0);
    } else {
        // Any other value counts as busy and starts no glide: coming from disconnected the knob
        // waits at the near end, coming from connected at the far end.
        glowTicker->setWanted(false);
        shimmerTicker->setWanted(true);
    }
    update();
}

void EngageBar::setKnob(double value)
{
    knobPos = value;
    update();
}

void EngageBar::animateKnob(double target)
{
    auto* anim = new QPropertyAnimation(this, "knob", this);
    anim->setDuration(260);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    // Starting from the current position lets a change of state in mid-glide turn the knob round
    // without a jump.
    anim->setStartValue(knobPos);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void EngageBar::engageShimmerTick()
{
    shimmer += 0.012;
    // Subtracting 1 keeps the excess: from 0, 84 steps reach 1.008 and the sweep goes on from
    // 0.008.
    if (shimmer > 1) shimmer -= 1;
    update();
}

void EngageBar::engageGlowTick()
{
    glow += 0.045;
    // 6.283 is about one full turn, so the sine in paintKnob carries on without a visible step.
    if (glow > 6.283) glow -= 6.283;
    update();
}

void EngageBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
    QWidget::mouseReleaseEvent(event);
}

void EngageBar::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QWidget::enterEvent(event);
}

void EngageBar::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void EngageBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(12.5, 14.5, -12.5, -14.5);
    paintTrack(painter, track);
    // At a height of 88 the track is 59 high and the knob 49 across, 5 px in from the edge. In a
    // bar 400 wide the knob's left edge runs from 17.5 to 333.5, which leaves the same 5 px at the
    // far end.
    const double side = track.height() - 10;
    const double x = track.left() + 5 + (track.width() - 10 - side) * knobPos;
    paintKnob(painter, QRectF(x, track.top() + 5, side, side));
}

void EngageBar::paintTrack(QPainter& painter, const QRectF& track) const
{
    const double radius = track.height() / 2;
    fillRounded(painter, track, radius,
                vGradient(track, paletteColor(kBgSurfaceAlt), paletteColor(kBgSurface)));
    // The stretch the knob has travelled fills with the accent.
    QColor lit = paletteColor(kAccentLight);
    lit.setAlpha(int(40 * knobPos));
    // The width grows from a circle around the knob at 0 to the whole track at 1, ending 5 px past
    // the knob all the way.
    fillRounded(painter,
                QRectF(track.left(), track.top(), track.height() + (track.width() - track.height()) * knobPos,
                       track.height()),
                radius, lit);
    if (isBusyState(connection)) {
        // The band is 120 px wide and centred on the sweep; filling the track's own shape with it
        // cuts off what lies beyond the ends.
        const double x = track.left() + track.width() * shimmer;
        QLinearGradient band(x - 60, 0, x + 60, 0);
        band.setColorAt(0, QColor(255, 255, 255, 0));
        band.setColorAt(0.5, QColor(255, 255, 255, 28));
        band.setColorAt(1, QColor(255, 255, 255, 0));
        fillRounded(painter, track, radius, band);
    }
    strokeRounded(painter, track, radius, tokenAlpha(kTextPrimary, hovered ? 70 : 44, hovered ? 110 : 90));
    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(font);
    painter.setPen(mixColor(paletteColor(kTextSecondary), paletteColor(kTextPrimary), knobPos));
    painter.drawText(track, Qt::AlignCenter, LuxOrb::label(connection).toUpper());
}

void EngageBar::paintKnob(QPainter& painter, const QRectF& knobRect) const
{
    if (connection == kConnected) {
        QColor halo = paletteColor(kAccentLight);
        QColor clear = halo;
        // The alpha swings between 20 and 100 as glow goes round.
        halo.setAlpha(int(60 + 40 * std::sin(glow)));
        clear.setAlpha(0);
        // Reaches 15 px past the knob, which stays inside the bar's margins.
        const double reach = knobRect.width() / 2 + 15;
        QRadialGradient gradient(knobRect.center(), reach);
        // Half the reach is 19.75 px, less than the knob's radius of 24.5, so the ring that shows
        // is already fading.
        gradient.setColorAt(0.5, halo);
        gradient.setColorAt(1, clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(knobRect.center(), reach, reach);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(mixColor(paletteColor(kTextSecondary), paletteColor(kAccentLight), knobPos));
    painter.drawEllipse(knobRect);
    painter.setPen(QPen(paletteColor(kBgBase), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QPointF c = knobRect.center();
    const QRectF square(c.x() - 9, c.y() - 8, 18, 18);
    // Angles are in sixteenths of a degree. Starting at 60 degrees and going clockwise for 300
    // leaves a gap of 60 at the top, where the line goes.
    painter.drawArc(square, 60 * 16, -300 * 16);
    painter.drawLine(QPointF(c.x(), c.y() - 12), QPointF(c.x(), c.y() - 2));
}
