/*
 * Paints one caption-bar button and turns a click into a call of its handler. Enter and leave
 * events flip the hover flag and ask for a repaint; painting derives the pill, colours and glyph
 * from that flag, the kind and the current theme. No theme colour is stored, so a repaint follows
 * a theme change.
 */
#include "gui/widgets/cap-button.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

CapButton::CapButton(int kind, QWidget* caption) : QWidget(caption), glyphKind(kind)
{
    setFixedSize(44, 34);
    setCursor(Qt::PointingHandCursor);
}

void CapButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the button and released elsewhere does nothing. The handler must leave
    // the button alive, as the base class call follows it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick)
        onClick();
    QWidget::mouseReleaseEvent(event);
}

void CapButton::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CapButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void CapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(glyphKind == Close ? paletteColor(kStatusDestructive)
                                            : QColor(255, 255, 255, lightTheme ? 26 : 14));
        // The pill is 36 x 24 px within the 44 x 34 px button, so the clickable area is larger
        // than what lights up.
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 5, -4, -5), 7, 7);
    }
    const QColor colour = hovered && glyphKind == Close ? QColor(Qt::white) : paletteColor(kTextSecondary);
    paintGlyph(painter, QPointF(width() / 2.0, height() / 2.0), colour);
}

void CapButton::paintGlyph(QPainter& painter, QPointF c, const QColor& colour) const
{
    painter.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    const double x = c.x();
    const double y = c.y();
    if (glyphKind == Minimize) {
        painter.drawLine(QPointF(x - 5, y), QPointF(x + 5, y));
    } else if (glyphKind == ThemeSwitch && lightTheme) {
        painter.drawEllipse(QRectF(x - 3, y - 3, 6, 6));
        // Rays stand 45 degrees apart and start 4.6 px from the centre, clear of the disc's radius
        // of 3.
        for (int ray = 0; ray < 8; ++ray) {
            const double angle = ray * M_PI / 4;
            const QPointF dir(std::cos(angle), std::sin(angle));
            painter.drawLine(c + dir * 4.6, c + dir * 6.4);
        }
    } else if (glyphKind == ThemeSwitch) {
        // The crescent is filled in the glyphs' colour.
        QPainterPath disc;
        disc.addEllipse(QRectF(x - 5, y - 5, 10, 10));
        QPainterPath bite;
        // The same circle moved 3.5 px right and 1.5 px up; subtracting it leaves a crescent open
        // to the upper right.
        bite.addEllipse(QRectF(x - 1.5, y - 6.5, 10, 10));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(disc.subtracted(bite));
    } else {
        // A kind outside the enum ends here too and gets the cross.
        painter.drawLine(QPointF(x - 4.5, y - 4.5), QPointF(x + 4.5, y + 4.5));
        painter.drawLine(QPointF(x - 4.5, y + 4.5), QPointF(x + 4.5, y - 4.5));
    }
}
