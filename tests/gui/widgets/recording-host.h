// A window for the toolkit's builders without the main window: a plain 380 x
// 760 widget and a host that records what the builders register with it, so
// a test can run a row's action or relayout the way the window's filter would.
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QFrame>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>

struct RecordingHost
{
    struct Entry
    {
        QPointer<QFrame> row;
        std::function<void()> run;
    };

    RecordingHost()
    {
        window->resize(380, 760);
        host.window = window.get();
        host.addRowAction = [this](QFrame* row, std::function<void()> action) {
            actions.append({row, action});
        };
        host.addRowRelayout = [this](QFrame* row, std::function<void()> relayout) {
            relayouts.append({row, relayout});
        };
        host.addFocusFrame = [this](QLineEdit* edit, QFrame* frame) { focus.append({edit, frame}); };
        host.enableSmoothScroll = [this](QScrollArea* area) { smooth.append(area); };
        host.goBack = [this] { ++backs; };
        host.detachFilter = [this](QObject* root) { detached.append(root); };
    }

    // The action registered for `row`, run once; false when there is none.
    bool click(const QFrame* row)
    {
        for (const Entry& entry : actions) {
            if (entry.row == row) {
                std::function<void()>(entry.run)();
                return true;
            }
        }
        return false;
    }

    bool hasAction(const QFrame* row) const
    {
        for (const Entry& entry : actions) {
            if (entry.row == row) return true;
        }
        return false;
    }

    // Every relayout of `row` (the filter runs them on its resizes).
    void relayout(const QFrame* row)
    {
        for (const Entry& entry : relayouts) {
            if (entry.row == row) entry.run();
        }
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ToolkitHost host;
    QList<Entry> actions;
    QList<Entry> relayouts;
    QList<QPair<QPointer<QLineEdit>, QPointer<QFrame>>> focus;
    QList<QScrollArea*> smooth;
    QList<QObject*> detached;
    int backs = 0;
};
