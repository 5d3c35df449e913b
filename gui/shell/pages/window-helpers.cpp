/*
 * Works on widgets handed in by the caller and keeps no state between calls; only the fade
 * outlives its call, through an animation parented to the widget.
 */
#include "gui/shell/pages/window-helpers.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void detachEventFilter(QObject* filter, QObject* root)
{
    if (!filter || !root) return;
    for (QWidget* widget : root->findChildren<QWidget*>())
        widget->removeEventFilter(filter);
    // findChildren returns descendants only, so the root needs its own call.
    root->removeEventFilter(filter);
}

void fadeInWidget(QWidget* widget, QGraphicsOpacityEffect* effect)
{
    if (!widget || !effect) return;
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(240);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Clearing the graphics effect deletes the installed one, so callers must not use their effect
    // pointer after the fade ends.
    QObject::connect(animation, &QPropertyAnimation::finished, widget,
                     [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void centreOnPrimaryScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // A 1920x1040 area at 0,0 and an 800x600 window give (959,519) - (399,299) = (560,220).
    window->move(screen->availableGeometry().center() - window->rect().center());
}

void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
