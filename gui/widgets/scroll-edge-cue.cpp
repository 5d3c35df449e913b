/*
 * Fades a scroll area's content out at its upper and lower edges while more lies that way. Changes
 * of the bar's value or range and the viewport's resize and show events lead to follow(), which
 * works out place and visibility afresh from the bar and the viewport, so the order of these
 * signals does not matter.
 */
#include "gui/widgets/scroll-edge-cue.h"

#include "gui/widgets/paint-helpers.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

ScrollEdgeCue::ScrollEdgeCue(QAbstractScrollArea* scrollArea, Edge edge)
    : QWidget(scrollArea), area(scrollArea), side(edge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ScrollEdgeCue::follow);
    connect(bar, &QScrollBar::rangeChanged, this, &ScrollEdgeCue::follow);
    area->viewport()->installEventFilter(this);
}

bool ScrollEdgeCue::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        follow();
    return QWidget::eventFilter(watched, event);
}

void ScrollEdgeCue::follow()
{
    const QScrollBar* bar = area->verticalScrollBar();
    // With a range of 0..500, value 0 shows only the bottom cue, 200 both and 500 only the top
    // one; with 0..0 both tests fail.
    const bool beyond = side == Edge::Bottom ? bar->value() < bar->maximum() : bar->value() > bar->minimum();
    const QRect port = area->viewport()->geometry();
    if (!beyond || port.height() < 3 * kHeight) {
        hide();
        return;
    }
    // QRect::bottom() is top + height - 1, hence the + 1: a viewport at 0 and 300 high puts the
    // bottom cue at 272.
    const int y = side == Edge::Bottom ? port.bottom() + 1 - kHeight : port.top();
    setGeometry(port.left(), y, port.width(), kHeight);
    show();
}

void ScrollEdgeCue::paintEvent(QPaintEvent*)
{
    // The card's fill at its ends (LuxSheet): the content fades into the card.
    const QColor fill = side == Edge::Bottom ? paletteColor(kBgSurface).lighter(120)
                                             : paletteColor(kBgSurfaceAlt).lighter(135);
    QColor clear = fill;
    clear.setAlpha(0);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(side == Edge::Bottom ? 0 : 1, clear);
    shade.setColorAt(side == Edge::Bottom ? 1 : 0, fill);
    QPainter(this).fillRect(rect(), shade);
}

void wearScrollEdgeCues(QAbstractScrollArea* area)
{
    if (!area || area->findChild<ScrollEdgeCue*>(QString(), Qt::FindDirectChildrenOnly)) return;
    new ScrollEdgeCue(area, ScrollEdgeCue::Edge::Top);
    new ScrollEdgeCue(area, ScrollEdgeCue::Edge::Bottom);
}
