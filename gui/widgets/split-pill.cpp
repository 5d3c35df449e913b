/*
 * Makes a widget and its children act as one button with a shared hover fade and press outline.
 * Enter, leave and hover events of the pill and its direct children only prompt followCursor,
 * which judges by the cursor's actual position. The animation it starts drives the hoverT
 * property, and paintEvent draws from `hover` and `pressed`.
 */
#include "gui/widgets/split-pill.h"

#include "gui/base/theme-engine.h"

#include <QChildEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

SplitPill::SplitPill(QWidget* parent)
    : QWidget(parent), hoverAnim(new QPropertyAnimation(this, "hoverT", this))
{
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    hoverAnim->setDuration(150);
    // The pill's own hover events count like its children's: the pointer may
    // enter between two children.
    installEventFilter(this);
}

void SplitPill::setHoverT(double value)
{
    hover = value;
    update();
}

bool SplitPill::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        followCursor();
        break;
    default:
        break;
    }
    return false;
}

void SplitPill::followCursor()
{
    const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
    // Passing from one child to the next brings leave and enter events while the cursor stays
    // inside; returning here keeps the fade from restarting.
    if (inside == hovered) return;
    hovered = inside;
    hoverAnim->stop();
    // Starts at the current value, so a pointer that leaves at 0.5 fades back from 0.5.
    hoverAnim->setStartValue(hover);
    hoverAnim->setEndValue(inside ? 1.0 : 0.0);
    hoverAnim->start();
}

void SplitPill::childEvent(QChildEvent* event)
{
    // The child may still be under construction here, but Qt already answers isWidgetType()
    // correctly, and a filter needs no more than a QObject.
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

void SplitPill::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        pressed = true;
        update();
    }
    event->accept();
}

void SplitPill::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A click needs a left press and its release both inside the pill; `pressed` is cleared
        // only after onClick has run.
        if (rect().contains(event->position().toPoint()) && pressed && onClick) onClick();
        pressed = false;
        update();
    }
    event->accept();
}

void SplitPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(0.5, 0.5, width() - 1, height() - 1);
    if (hover > 0.001) {
        painter.setPen(Qt::NoPen);
        // The fade scales the alpha: 0.5 gives 10 and a full hover 20 of 255.
        painter.setBrush(QColor(250, 250, 250, int(hover * 20)));
        painter.drawRoundedRect(shape, 16, 16);
    }
    if (pressed) {
        painter.setPen(QPen(tc(QColor(228, 228, 231)), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape, 16, 16);
    }
}
