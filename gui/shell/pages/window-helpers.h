// Small window operations that several interface subsystems share.
#pragma once

class QGraphicsOpacityEffect;
class QObject;
class QWidget;

// Removes `filter` as event filter from every widget below `root`, then from
// `root` itself; an overlay is detached this way before it is deleted.
void detachEventFilter(QObject* filter, QObject* root);

// Fades `widget` in through its opacity `effect` (240 ms, out-cubic), then
// drops the effect so the widget paints without one afterwards.
void fadeInWidget(QWidget* widget, QGraphicsOpacityEffect* effect);

// Centres `window` on the primary screen's available area; nothing without one.
void centreOnPrimaryScreen(QWidget* window);

// Applies a changed dynamic property to the style sheet's look.
void repolish(QWidget* widget);
