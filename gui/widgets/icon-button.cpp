/*
 * Combines a bottom overlay and a pixmap label in a fixed square, and turns mouse events into
 * overlay glides and two optional callbacks. Leaving clears the press glide as well as the hover,
 * so a button left while held down does not stay lit.
 */
#include "gui/widgets/icon-button.h"

#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/state-layer.h"

#include <QLabel>
#include <QMouseEvent>

IconButton::IconButton(int icon, const QColor& colour, QWidget* parent)
    : QWidget(parent), stateLayer(new StateLayer(this)), glyph(new QLabel(this))
{
    setFixedSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    stateLayer->move(0, 0);
    stateLayer->lower();
    glyph->setGeometry(12, 12, 24, 24);
    glyph->setPixmap(makeIcon(icon, colour, 24));
    glyph->setScaledContents(true);
    // The pointer passes through the label, so the button itself gets presses on the glyph.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    glyph->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
}

void IconButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    stateLayer->glidePress(1);
    event->accept();
}

void IconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    stateLayer->glidePress(0);
    // Dragging off before letting go cancels the click, though the press glide still ends.
    if (rect().contains(event->position().toPoint()) && onClick) onClick();
    event->accept();
}

void IconButton::enterEvent(QEnterEvent*)
{
    stateLayer->glideHover(1);
    if (onHover) onHover(true);
}

void IconButton::leaveEvent(QEvent*)
{
    stateLayer->glideHover(0);
    stateLayer->glidePress(0);
    if (onHover) onHover(false);
}
