// What every section of the window is given of the frame it lives in. A
// section reaches the frame through this and the other sections through the
// ports it is handed, never through the window itself.
#pragma once

#include "gui/base/page-id.h"

#include <functional>

class BottomSheets;
class InterfaceState;
class IpcClient;
class QObject;
class QString;
class QWidget;
struct ToolkitHost;

struct SectionContext
{
    // Parent of dialogs, toasts and sheets.
    QWidget* window = nullptr;
    InterfaceState* state = nullptr;
    IpcClient* ipc = nullptr;
    // What the toolkit's builders reach, and the sheet slots.
    const ToolkitHost* toolkit = nullptr;
    BottomSheets* sheets = nullptr;
    // Navigation: push remembers the page left for goBack.
    std::function<void(OrvoUi::PageId page, bool push)> showPage;
    std::function<void()> goBack;
    std::function<int()> currentPage;
    // Pages are built when first shown: this builds one now (for what must
    // reach its widgets before that) and returns it, null when it has none.
    std::function<QWidget*(OrvoUi::PageId page)> ensurePage;
    // The page stack, as the parent to make a page in: a styled page made on
    // its own is polished again, all of it, when it joins. Null: none yet.
    std::function<QWidget*()> pageStack;
    // The application log (view and file).
    std::function<void(const QString& text)> appendLog;
    // Work the first frame does not show: run in the turn after the window's
    // first paint, or at once once that has passed; dropped with `owner`.
    std::function<void(QObject* owner, std::function<void()> work)> afterFirstFrame;

    // afterFirstFrame, or at once where no window gives one (a section alone in a test).
    void deferPastFirstFrame(QObject* owner, std::function<void()> work) const
    {
        if (afterFirstFrame)
            afterFirstFrame(owner, std::move(work));
        else
            work();
    }
};
