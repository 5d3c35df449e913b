/*
 * Paints a vertical gradient that is clear at both ends and strongest halfway down.
 */
#include "gui/widgets/lux-v-line.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/surface-painting.h"

#include <QPainter>

LuxVLine::LuxVLine(QWidget* parent) : QWidget(parent)
{
    // Only the width is fixed; the height comes from the user's layout, and the gradient is
    // rebuilt from it on each paint.
    setFixedWidth(1);
    makeTransparent(this);
}

void LuxVLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, tokenAlpha(kTextPrimary, 0, 0));
    gradient.setColorAt(0.5, tokenAlpha(kTextPrimary, 34, 60));
    gradient.setColorAt(1, tokenAlpha(kTextPrimary, 0, 0));
    painter.fillRect(rect(), gradient);
}
