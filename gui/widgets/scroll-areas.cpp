/*
 * Dresses scroll areas and keeps their content's right margin in step with the vertical range.
 * polishScrollArea ties the bar's rangeChanged to scrollMarginSlot, which reads the content widget
 * and its two properties afresh on each run, so content can be set or replaced afterwards.
 */
#include "gui/widgets/scroll-areas.h"

#include "gui/widgets/fade-scroll-bar.h"
#include "gui/widgets/toolkit-host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

void wearFadeScrollBar(const ToolkitHost& host, QScrollArea* area)
{
    if (!area) return;
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (host.window) area->viewport()->installEventFilter(host.window);
    if (!area->findChild<FadeScrollBar*>(QString(), Qt::FindDirectChildrenOnly)) new FadeScrollBar(area);
    if (host.enableSmoothScroll) host.enableSmoothScroll(area);
}

void polishScrollArea(QScrollArea* area)
{
    if (!area) return;
    QScrollBar* bar = area->verticalScrollBar();
    bar->setRange(0, 0);
    QObject::connect(bar, &QScrollBar::rangeChanged, area, [area] { scrollMarginSlot(area); });
}

void scrollMarginSlot(QScrollArea* area)
{
    QWidget* content = area->widget();
    if (!content) return;
    if (area->contentsMargins() != QMargins()) area->setContentsMargins(0, 0, 0, 0);
    const bool ownMargin =
        content->property(kCentredContent).toBool() || content->property(kPaddedContent).toBool();
    const int margin = !ownMargin && area->verticalScrollBar()->maximum() > 0 ? 16 : 0;
    // A new margin can change the content's height and so the range, which runs this again;
    // stopping once the margin already fits ends that loop.
    if (content->contentsMargins().right() == margin) return;
    content->setContentsMargins(0, 0, margin, 0);
    QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
}

QScrollArea* newScrollArea(QWidget* parent)
{
    return new QScrollArea(parent);
}
