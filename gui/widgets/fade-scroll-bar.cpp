/*
 * Scrolling, wheeling or moving the pointer over the viewport ends in poke, which restores full
 * opacity and restarts hideTimer. When that runs out, fade lowers opacity through the alpha
 * property, and the widget hides once it is done. A change of range only repositions, so new
 * content does not bring the pill up by itself.
 */
#include "gui/widgets/fade-scroll-bar.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

FadeScrollBar::FadeScrollBar(QAbstractScrollArea* scrollArea)
    : QWidget(scrollArea), area(scrollArea), fade(new QPropertyAnimation(this, "alpha", this))
{
    // The pill lies above the viewport and must let clicks and wheel turns through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    fade->setDuration(kFadeMs);
    hideTimer.setSingleShot(true);
    hideTimer.setInterval(kHideDelayMs);
    connect(&hideTimer, &QTimer::timeout, this, &FadeScrollBar::scrollFadeSlot);
    connect(fade, &QPropertyAnimation::finished, this, &FadeScrollBar::scrollFadeDoneSlot);
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &FadeScrollBar::poke);
    connect(bar, &QScrollBar::rangeChanged, this, &FadeScrollBar::reposition);
    area->viewport()->installEventFilter(this);
}

void FadeScrollBar::setAlpha(double value)
{
    opacity = value;
    update();
}

bool FadeScrollBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area->viewport() && (event->type() == QEvent::Wheel || event->type() == QEvent::MouseMove))
        poke();
    // The base returns false, so the viewport still gets the event.
    return QWidget::eventFilter(watched, event);
}

void FadeScrollBar::poke()
{
    reposition();
    if (area->verticalScrollBar()->maximum() <= 0) return;
    // A fade still running would pull the opacity back down.
    fade->stop();
    opacity = 1.0;
    show();
    raise();
    update();
    hideTimer.start();
}

void FadeScrollBar::reposition()
{
    auto* scroll = qobject_cast<QScrollArea*>(area);
    QWidget* content = scroll ? scroll->widget() : nullptr;
    const int vh = area->viewport()->height();
    const int ch = content ? qMax(content->height(), vh) : 0;
    if (!content || vh <= 0 || vh >= ch) {
        hide();
        return;
    }
    // A viewport of 400 over content of 1000 gives a length of 160; at value 300 of 600 the pill
    // sits at 120, halfway down the free 240.
    const int length = qMax(kMinLength, vh * vh / ch);
    const QScrollBar* bar = area->verticalScrollBar();
    const int max = bar->maximum();
    const int y = max > 0 ? bar->value() * (vh - length) / max : 0;
    setGeometry(area->width() - 6, y, 4, length);
}

void FadeScrollBar::scrollFadeSlot()
{
    fade->stop();
    fade->setStartValue(opacity);
    fade->setEndValue(0.0);
    fade->start();
}

void FadeScrollBar::scrollFadeDoneSlot()
{
    if (opacity < 0.01) hide();
}

void FadeScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(82, 82, 91, int(opacity * 255)));
    painter.drawRoundedRect(rect(), 2, 2);
}
