/*
 * Draws a label's text twice, the shadow first and the word over it.
 */
#include "gui/widgets/lux-word.h"

#include "gui/base/theme-palette.h"

#include <QPainter>

LuxWord::LuxWord(const QString& text, QWidget* parent) : QLabel(text, parent) {}

// QLabel's own painting is not called, so the label's alignment, wrapping and rich text have no
// effect here.
void LuxWord::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    painter.setPen(QColor(0, 0, 0, lightTheme ? 40 : 150));
    painter.drawText(rect().translated(0, 3), flags, text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), flags, text());
}
