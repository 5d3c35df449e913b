// The UI toolkit's part of the main window: the ToolkitHost the builders
// reach the window through, and forwards to the toolkit for the glue that
// still calls them as window members. Built into orvo-gui (gui/app).
#include "gui/app/mainwindow.h"

#include "gui/shell/pages/window-helpers.h"
#include "gui/widgets/circle-button.h"
#include "gui/widgets/scroll-areas.h"
#include "gui/widgets/segmented-control.h"
#include "gui/widgets/toasts.h"

#include <QFrame>
#include <QLineEdit>

// The lambdas capture the window, so the host and its copies must not be used after the window is
// gone. connectCircle searches on each call: the circle may be created after the host, and the
// result is null while there is none.
ToolkitHost MainWindow::makeToolkitHost()
{
    ToolkitHost host;
    host.window = this;
    host.addRowAction = [this](QFrame* row, std::function<void()> action) {
        registerHoverRow(row, std::move(action));
    };
    // The resize hook is called with the frame, but a row's relayout takes no argument, so a
    // wrapper drops it.
    host.addRowRelayout = [this](QFrame* row, std::function<void()> relayout) {
        registerResizeHook(row, [relayout](QFrame*) { relayout(); });
    };
    host.addFocusFrame = [this](QLineEdit* edit, QFrame* frame) { registerFocusFrame(edit, frame); };
    host.enableSmoothScroll = [this](QScrollArea* area) { enableSmoothScroll(area); };
    host.goBack = [this] { goBack(); };
    // The window passes itself as the filter to detach; the caller names only the root object.
    host.detachFilter = [this](QObject* root) { detachEventFilter(this, root); };
    // The home page's circle is a direct child of the window, in no layout.
    host.connectCircle = [this] { return findChild<CircleButton*>(QString(), Qt::FindDirectChildrenOnly); };
    return host;
}

// ---- toasts ----------------------------------------------------------------------

void MainWindow::showToast(const QString& text, int durationMs, bool error, bool accent)
{
    ::showToast(toolkit, text, durationMs, error, accent);
}

// The leading :: is needed here and in the forwards below: inside a member, the plain name finds
// the member and hides the toolkit function. The callbacks are moved on because the window keeps
// no copy.
void MainWindow::showQuestion(const QString& text, int timeoutMs, std::function<void()> onYes,
                              std::function<void()> onNo)
{
    ::showQuestion(toolkit, text, timeoutMs, std::move(onYes), std::move(onNo));
}

// ---- bottom sheets -----------------------------------------------------------------

void MainWindow::closeSheet()
{
    // The sheet forwards all go through sheets without a check, so it must be set before the first
    // call.
    sheets->closeSheet();
}

void MainWindow::closeProtoSheet()
{
    sheets->closeProtoSheet();
}

void MainWindow::layoutProtoSheet()
{
    sheets->layoutProtoSheet();
}

void MainWindow::layoutSheetOverlay()
{
    sheets->layoutSheetOverlay();
}

void MainWindow::openQuestionSheet(const QString& title, const QString& text, const QString& okLabel,
                                   const QString& cancelLabel, std::function<void()> onOk, bool destructive,
                                   bool singleButton)
{
    ::openQuestionSheet(*sheets, title, text, okLabel, cancelLabel, std::move(onOk), destructive,
                        singleButton);
}

void MainWindow::openRadioSheet(const QString& title, const QList<QString>& options, int current,
                                double heightFraction, std::function<void(int)> onPick)
{
    ::openRadioSheet(*sheets, title, options, current, heightFraction, std::move(onPick));
}

// The sheet reports a click on the build tag back to the window, so the callback must not outlive
// the window.
void MainWindow::showInfoSheet()
{
    ::showInfoSheet(*sheets, [this] { onBuildTagClicked(); });
}

// ---- scroll areas and segments -----------------------------------------------------

void MainWindow::wearFadeScrollBar(QScrollArea* area)
{
    ::wearFadeScrollBar(toolkit, area);
}

// Needs neither the toolkit host nor the sheets: it works on the cell alone.
void MainWindow::styleSegment(QWidget* cell, bool selected)
{
    ::styleSegment(cell, selected);
}
