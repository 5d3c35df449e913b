/*
 * Paints a glow across the whole widget and a thin accent bar over it.
 */
#include "gui/widgets/lux-indicator.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>
#include <QRadialGradient>

LuxIndicator::LuxIndicator(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

void LuxIndicator::paintEvent(QPaintEvent*)
{
    const QRectF r = QRectF(rect()).adjusted(14, 1, -14, -2);
    // The side margins take 28 px, so a widget that narrow or narrower draws nothing.
    if (r.width() <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Reaches past the bar's ends: a 40 px bar gets a radius of 30, 10 px beyond each end.
    QRadialGradient glow(r.center(), 0.75 * r.width());
    glow.setColorAt(0, tokenAlpha(kAccentLight, 44, 30));
    glow.setColorAt(1, tokenAlpha(kAccentLight, 0, 0));
    painter.fillRect(rect(), glow);
    fillRounded(painter, r, 1.5, vGradient(r, paletteColor(kAccentLight), paletteColor(kAccentDefault)));
}
