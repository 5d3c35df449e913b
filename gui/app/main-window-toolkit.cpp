// The ToolkitHost the toolkit's builders (gui/widgets) reach the window
// through: the event filter's rows, smooth scrolling, back, the home circle.
#include "gui/app/mainwindow.h"

#include "gui/shell/pages/window-helpers.h"
#include "gui/widgets/circle-button.h"

#include <QFrame>
#include <QLineEdit>

ToolkitHost MainWindow::makeToolkitHost()
{
    ToolkitHost host;
    host.window = this;
    host.addRowAction = [this](QFrame* row, std::function<void()> action) {
        rows.registerHoverRow(row, std::move(action));
    };
    host.addRowRelayout = [this](QFrame* row, std::function<void()> relayout) {
        rows.registerResizeHook(row, [relayout](QFrame*) { relayout(); });
    };
    host.addFocusFrame = [this](QLineEdit* edit, QFrame* frame) { rows.registerFocusFrame(edit, frame); };
    host.enableSmoothScroll = [this](QScrollArea* area) { enableSmoothScroll(area); };
    host.goBack = [this] { goBack(); };
    host.detachFilter = [this](QObject* root) { detachEventFilter(this, root); };
    // The home page's circle is a direct child of the window, in no layout.
    host.connectCircle = [this] { return findChild<CircleButton*>(QString(), Qt::FindDirectChildrenOnly); };
    return host;
}
