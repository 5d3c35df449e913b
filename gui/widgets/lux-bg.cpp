/*
 * Fills the widget with the base colour, then shades a panel inset by 6 px.
 */
#include "gui/widgets/lux-bg.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxBg::LuxBg(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears behind an opaque widget, so each paint must cover the whole rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LuxBg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteColor(kBgBase));
    const QRectF r = QRectF(rect()).adjusted(6, panelTop, -6, -6);
    if (r.isEmpty()) return;
    const QColor edge = paletteColor(kBgSurfaceAlt).lighter(112);
    QLinearGradient shade = vGradient(r, edge, edge);
    shade.setColorAt(0.5, paletteColor(kBgBase));
    painter.fillRect(r, shade);
}
