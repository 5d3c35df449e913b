#include "gui/shell/pages/window-rows.h"

#include "gui/shell/interface-logs.h"

#include <QFrame>

void WindowRows::registerHoverRow(QFrame* row, std::function<void()> click)
{
    hoverRows.append({row, std::move(click)});
}

void WindowRows::registerResizeHook(QFrame* frame, std::function<void(QFrame*)> hook)
{
    // Pages rebuild their lists often: past 512 the hooks of rows gone are dropped.
    if (resizeHooks.size() > 512) resizeHooks.removeIf([](const ResizeHook& h) { return h.frame.isNull(); });
    resizeHooks.append({frame, std::move(hook)});
}

void WindowRows::registerFocusFrame(QWidget* field, QFrame* frame)
{
    focusFrames.append({field, frame});
}

void WindowRows::watchObject(QObject* object)
{
    if (!object || watchedObjects.contains(object)) return;
    deadObjects.remove(object);
    watchedObjects.insert(object);
    connect(object, &QObject::destroyed, this, &WindowRows::onWatchedDestroyed);
}

void WindowRows::onWatchedDestroyed(QObject* object)
{
    bootLog(QStringLiteral("uni217: death %1 name=%2").arg(quintptr(object)).arg(object->objectName()));
    watchedObjects.remove(object);
    deadObjects.insert(object);
    // The row's guard may already read null here; either way the record is dead.
    hoverRows.removeIf([object](const HoverRow& r) { return r.row.isNull() || r.row.data() == object; });
}
