// What the window's event filter works on: the rows that hover and click, the
// frames that re-lay themselves out on a resize, the fields whose frame shows
// their focus, and the objects watched for their end (a dead object's events
// are left alone). The row, field and scroll-area builders register here
// through the window's ToolkitHost.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QFrame;
class QWidget;

class WindowRows : public QObject
{
    Q_OBJECT
public:
    struct HoverRow
    {
        QPointer<QFrame> row;
        std::function<void()> click;
    };
    struct ResizeHook
    {
        QPointer<QFrame> frame;
        std::function<void(QFrame*)> hook;
    };
    struct FocusFrame
    {
        QPointer<QWidget> field;
        QPointer<QFrame> frame;
    };

    void registerHoverRow(QFrame* row, std::function<void()> click);
    void registerResizeHook(QFrame* frame, std::function<void(QFrame*)> hook);
    void registerFocusFrame(QWidget* field, QFrame* frame);
    // Watched once; its end moves it to the dead set and drops its row.
    void watchObject(QObject* object);

    QList<HoverRow> hoverRows;
    QList<ResizeHook> resizeHooks;
    QList<FocusFrame> focusFrames;
    QSet<QObject*> watchedObjects;
    QSet<QObject*> deadObjects;

private:
    void onWatchedDestroyed(QObject* object);
};
