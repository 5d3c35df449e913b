#include "gui/widgets/toggle.h"

#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/selection-glow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

Toggle::Toggle(QWidget* parent) : QWidget(parent)
{
    setFixedSize(50, 30);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void Toggle::setChecked(bool on)
{
    if (on == checked) {
        snap(on);
        return;
    }
    checked = on;
    animateKnob(on ? 1.0 : 0.0);
    syncKnobGlow();
    if (onToggled) onToggled(on);
}

void Toggle::setCheckedSilently(bool on)
{
    // A glide still running towards the other end would undo the snap.
    for (auto* anim : findChildren<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly))
        anim->stop();
    checked = on;
    snap(on);
}

void Toggle::snap(bool on)
{
    knobPos = on ? 1.0 : 0.0;
    update();
    syncKnobGlow();
}

void Toggle::setKnob(double value)
{
    knobPos = value;
    update();
    syncKnobGlow();
}

void Toggle::animateKnob(double target)
{
    auto* anim = new QPropertyAnimation(this, "knob", this);
    anim->setDuration(160);
    anim->setEasingCurve(QEasingCurve::OutQuad);
    anim->setStartValue(knobPos);
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void Toggle::syncKnobGlow()
{
    if (!knobGlow && parentWidget())
        knobGlow = new SelectionGlow(this, kToggleGlow, paletteColor(kAccentLight), {});
    if (!knobGlow) return;
    knobGlow->setShown(checked);
    knobGlow->setAnchor(QPointF((width() - 30) * knobPos + 15, height() / 2.0));
    syncGlow(knobGlow);
}

bool Toggle::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) syncKnobGlow();
    return QWidget::event(event);
}

void Toggle::mouseReleaseEvent(QMouseEvent* event)
{
    // No position test: a release anywhere flips the switch; the release then
    // goes on to the row around it.
    if (event->button() == Qt::LeftButton && interactive && isEnabled()) setChecked(!checked);
    QWidget::mouseReleaseEvent(event);
}

void Toggle::enterEvent(QEnterEvent* event)
{
    update();
    QWidget::enterEvent(event);
}

void Toggle::leaveEvent(QEvent* event)
{
    update();
    QWidget::leaveEvent(event);
}

void Toggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    painter.setPen(QPen(paletteColor(kBorderMedium), 1));
    painter.setBrush(paletteColor(kBgBase));
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), height() / 2.0, height() / 2.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteColor(checked ? kAccentLight : kTextSecondary));
    painter.drawEllipse(QPointF((width() - 30) * knobPos + 15, height() / 2.0), 10, 10);
}
