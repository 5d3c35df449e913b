/*
 * Turns mouse input on the drawer into press, drag, release and tap callbacks, and paints its
 * panel. A drag does not resize the frame here: the wanted height goes to `onDrag`. Separately,
 * the frame tracks the pointer over the `watched` widget and sends it enter and leave events.
 */
#include "gui/widgets/drawer-frame.h"

#include "gui/base/theme-palette.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/toolkit-log.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

DrawerFrame::DrawerFrame(QWidget* parent) : QFrame(parent)
{
    setFixedHeight(collapsedHeight);
    // Moves must arrive with no button held too, or hovering over `watched` would go unnoticed.
    setAttribute(Qt::WA_MouseTracking);
    setStyleSheet(QStringLiteral("background:transparent;border:none;"));
}

void DrawerFrame::setWatchedHover(bool hovered)
{
    // Acting on changes alone makes enter and leave alternate, however many moves arrive.
    if (hovered == watchedHovered) return;
    watchedHovered = hovered;
    if (!watched) return;
    if (hovered) {
        // A real enter event: the receiver's enterEvent reads its positions.
        const QPointF global = QCursor::pos();
        QEnterEvent enter(watched->mapFromGlobal(global), watched->window()->mapFromGlobal(global), global);
        QApplication::sendEvent(watched, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(watched, &leave);
    }
}

void DrawerFrame::trackWatched(QPoint p)
{
    QRect area = watched->geometry();
    // geometry() is relative to the parent of `watched`, so a widget nested deeper is mapped to
    // this frame's coordinates before the test. A hidden one counts as not hovered.
    if (isAncestorOf(watched)) area = QRect(watched->mapTo(this, QPoint(0, 0)), watched->size());
    setWatchedHover(watched->isVisible() && area.contains(p));
}

bool DrawerFrame::event(QEvent* event)
{
    if (watched) {
        switch (event->type()) {
        case QEvent::MouseMove:
            trackWatched(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::Enter:
            trackWatched(mapFromGlobal(QCursor::pos()));
            break;
        case QEvent::Leave:
            setWatchedHover(false);
            break;
        default:
            break;
        }
    }
    // Hover tracking only looks on: the event still gets its normal handling.
    return QFrame::event(event);
}

void DrawerFrame::mousePressEvent(QMouseEvent* event)
{
    toolkitLog(QStringLiteral("drawer: press"));
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressed = true;
    dragging = false;
    // Global coordinates, because the local y shifts when the frame's top edge moves during the
    // drag.
    pressY = int(std::lround(event->globalPosition().y()));
    pressHeight = height();
    // Keeps moves and the release coming here when the pointer leaves the frame; the left release
    // gives the mouse back.
    grabMouse();
    if (onPress) onPress(pressHeight);
}

void DrawerFrame::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed) return QFrame::mouseMoveEvent(event);
    // Positive is upwards. Pressed at y 700 with height 100 and moved to 640, this is 60 and the
    // height asked for is 160, within the collapsed and maximum heights.
    const int a = pressY - int(std::lround(event->globalPosition().y()));
    if (!dragging) {
        // A smaller movement still counts as a tap. Once a drag has begun, coming back near the
        // start does not undo it.
        if (std::abs(a) < QApplication::startDragDistance()) return;
        dragging = true;
        // Once per drag: a line per move event would roll the boot log.
        toolkitLog(QStringLiteral("drawer: move"));
    }
    if (onDrag) onDrag(qBound(collapsedHeight, pressHeight + a, maxDragHeight));
    event->accept();
}

void DrawerFrame::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed) return;
    pressed = false;
    releaseMouse();
    // The press state is cleared and the mouse released before the callbacks run, so they find the
    // frame at rest.
    const bool wasDrag = dragging;
    dragging = false;
    toolkitLog(QStringLiteral("drawer: release"));
    if (wasDrag) {
        // True when the drag ends above the press point, whatever its path; ending level with it
        // gives false.
        if (onRelease) onRelease(pressY - int(std::lround(event->globalPosition().y())) > 0);
    } else if (onTap) {
        onTap();
    }
}

void DrawerFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = largeRadius ? 18 : 16;
    const double w = width();
    const double h = height();
    QPainterPath body;
    // Only the top corners are round; the body runs square to the bottom edge.
    body.moveTo(0, h);
    body.lineTo(0, r);
    body.arcTo(QRectF(0, 0, 2 * r, 2 * r), 180, -90);
    body.lineTo(w - r, 0);
    body.arcTo(QRectF(w - 2 * r, 0, 2 * r, 2 * r), 90, -90);
    body.lineTo(w, h);
    body.closeSubpath();
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, paletteColor(kBgPanelAlt));
    fill.setColorAt(1, paletteColor(kBgPanel));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(body);

    QPainterPath edge;
    // The half-pixel inset puts the 1 px line on whole pixels. The path stays open, so no line is
    // drawn along the bottom.
    edge.moveTo(0.5, h);
    edge.lineTo(0.5, r + 0.5);
    edge.arcTo(QRectF(0.5, 0.5, 2 * r, 2 * r), 180, -90);
    edge.lineTo(w - r - 0.5, 0.5);
    edge.arcTo(QRectF(w - 2 * r - 0.5, 0.5, 2 * r, 2 * r), 90, -90);
    edge.lineTo(w - 0.5, h);
    QLinearGradient rim(0, 0, 0, h);
    rim.setColorAt(0, themeAlpha(paletteColor(kTextPrimary), 52, 90));
    rim.setColorAt(0.35, themeAlpha(paletteColor(kTextPrimary), 12, 40));
    rim.setColorAt(1, themeAlpha(paletteColor(kTextPrimary), 6, 30));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(rim), 1));
    painter.drawPath(edge);
}
