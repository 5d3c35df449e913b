#include "gui/widgets/lux-sheet.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/home-canvas.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QImage>
#include <QPainter>

namespace {

// The nearest home canvas up the parent chain, or null.
QWidget* homeCanvasAbove(const QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<HomeCanvas*>(w)) return w;
    }
    return nullptr;
}

} // namespace

// Not opaque: the shadow is translucent and the fill is inset by half a pixel.
LuxSheet::LuxSheet(QWidget* parent) : QWidget(parent)
{
    makeTransparent(this);
}

// The shadow: three layers, each a rectangle n px down that runs past the
// bottom edge. The opaque fill covers all of them but its half-covered rim,
// so only the outer column on each side and the bottom row are drawn. They go
// down as blits: a shaded rectangle that tall is split over worker threads.
void LuxSheet::paintShadow(QPainter& painter) const
{
    const int w = width();
    const int h = height();
    for (int n = 3; n >= 1; --n) {
        const QColor shade(0, 0, 0, (lightTheme ? 8 : 22) / n);
        if (w < 3 || h <= n) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(shade);
            painter.drawRect(QRectF(0, n, w, h + n + 2));
            continue;
        }
        QImage column(1, h - n, QImage::Format_ARGB32_Premultiplied);
        column.fill(shade);
        painter.drawImage(QPoint(0, n), column);
        painter.drawImage(QPoint(w - 1, n), column);
        QImage row(w - 2, 1, QImage::Format_ARGB32_Premultiplied);
        row.fill(shade);
        painter.drawImage(QPoint(1, h - 1), row);
    }
}

void LuxSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintShadow(painter);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    double top = 0;
    double bottom = height();
    if (const QWidget* canvas = homeCanvasAbove(this)) {
        const int y = mapTo(canvas, QPoint(0, 0)).y();
        top = -y;
        bottom = canvas->height() - y;
    }
    QLinearGradient fill(0, top, 0, bottom);
    fill.setColorAt(0, paletteColor(kBgSurfaceAlt).lighter(135));
    fill.setColorAt(1, paletteColor(kBgSurface).lighter(120));
    painter.fillRect(r, fill);
    QLinearGradient rim = vGradient(r, tokenAlpha(kTextPrimary, 44, 90), tokenAlpha(kTextPrimary, 54, 110));
    rim.setColorAt(0.5, tokenAlpha(kTextPrimary, 10, 20));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1));
    painter.drawRect(r);
}
