/*
 * Draws a rounded outline over a bar and moves it between cells, animated in slideTo or at once in
 * snapToSelected. The chosen cell is read from the bar's kSegSelProperty, which slideTo does not
 * write: its caller has to record the cell there, or the next resize takes the outline back to the
 * earlier one.
 */
#include "gui/widgets/seg-thumb.h"

#include "gui/base/theme-engine.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

SegThumb::SegThumb(QWidget* bar) : QWidget(bar)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->installEventFilter(this);
}

void SegThumb::slideTo(const QWidget* cell)
{
    if (!slide) {
        slide = new QPropertyAnimation(this, "geometry", this);
        slide->setDuration(180);
        slide->setEasingCurve(QEasingCurve::OutCubic);
    }
    slide->stop();
    // Starting from the present geometry lets a slide interrupted halfway go on from where it is,
    // without a jump.
    slide->setStartValue(geometry());
    slide->setEndValue(cell->geometry());
    slide->start();
}

void SegThumb::snapToSelected()
{
    const QPointer<QWidget> cell = parentWidget()->property(kSegSelProperty).value<QPointer<QWidget>>();
    if (!cell) return;
    if (slide) slide->stop();
    setGeometry(cell->geometry());
}

bool SegThumb::eventFilter(QObject* watched, QEvent* event)
{
    // The bar's layout has placed the cells by the time filters see the resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) snapToSelected();
    return false;
}

void SegThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 15, 15);
    painter.setPen(QPen(tc(QColor(253, 186, 116)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}
