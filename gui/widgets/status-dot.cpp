#include "gui/widgets/status-dot.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/visible-timer.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

StatusDot::StatusDot(QWidget* parent) : QWidget(parent), pulse(new VisibleTimer(30, this))
{
    setFixedSize(14, 14);
    connect(pulse, &QTimer::timeout, this, &StatusDot::dotPulseTick);
}

void StatusDot::setOn(bool value)
{
    if (on == value) return;
    on = value;
    pulse->setWanted(on);
    update();
}

void StatusDot::dotPulseTick()
{
    phase += 0.05;
    if (phase > 6.283) phase -= 6.283;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(7, 7);
    if (!on) {
        QColor core = paletteColor(kTextTertiary);
        core.setAlpha(150);
        painter.setPen(Qt::NoPen);
        painter.setBrush(core);
        painter.drawEllipse(QRectF(4.5, 4.5, 5, 5));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(paletteColor(kBorderSoft), 1));
        painter.drawEllipse(QRectF(3.5, 3.5, 7, 7));
        return;
    }
    const double s = std::sin(phase);
    QColor halo = paletteColor(kAccentLight);
    QColor clear = halo;
    halo.setAlpha(int((0.5 * s + 0.5) * 40 + 50));
    clear.setAlpha(0);
    QRadialGradient glow(c, 7);
    glow.setColorAt(0, halo);
    glow.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(QRectF(0, 0, 14, 14));
    QLinearGradient core(0, 4, 0, 10);
    core.setColorAt(0, paletteColor(kAccentLight).lighter(115));
    core.setColorAt(1, paletteColor(kAccentDefault));
    painter.setBrush(core);
    painter.drawEllipse(QRectF(4, 4, 6, 6));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 110), 0.8));
    painter.drawEllipse(QRectF(4, 4, 6, 6));
}
