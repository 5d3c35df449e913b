/*
 * Draws a stored snapshot at a settable opacity and lets clicks through to the page below.
 */
#include "gui/widgets/page-fade.h"

#include <QPainter>

PageFade::PageFade(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageFade::setAlpha(double value)
{
    // Only this setter asks for a repaint; assigning snapshot does not.
    opacity = value;
    update();
}

void PageFade::paintEvent(QPaintEvent*)
{
    if (opacity <= 0.001 || snapshot.isNull()) return;
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, snapshot);
}
