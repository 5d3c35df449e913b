/*
 * Both setters store their value and request a repaint, which draws the stored pixmap unscaled
 * from the top-left corner.
 */
#include "gui/shell/page-fade-stand-in.h"

#include <QPainter>

PageFadeStandIn::PageFadeStandIn(QWidget* parent) : QWidget(parent)
{
    // Clicks go to the page beneath while this widget covers it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageFadeStandIn::setAlpha(double value)
{
    alphaValue = value;
    update();
}

void PageFadeStandIn::setSnapshot(const QPixmap& picture)
{
    snapshot = picture;
    update();
}

void PageFadeStandIn::paintEvent(QPaintEvent*)
{
    if (alphaValue <= 0.001 || snapshot.isNull()) return;
    QPainter painter(this);
    painter.setOpacity(alphaValue);
    painter.drawPixmap(0, 0, snapshot);
}
