// The window's one event filter: what is truly window-wide (the frame drag,
// scroll gestures, the sheet drag) and the toolkit's hooks it runs (hover
// rows, resize hooks, focus frames), with the watched objects behind them.
#include "gui/app/mainwindow.h"
#include "gui/connection/connection-section.h"
#include "gui/monitoring/monitoring-section.h"
#include "gui/profiles/profiles-section.h"
#include "gui/provisioning/provisioning-section.h"
#include "gui/settings/settings-section.h"
#include "gui/widgets/bottom-sheets.h"

#include "gui/base/theme-engine.h"
#include "gui/shell/interface-logs.h"
#include "gui/shell/pages/scroll-gestures.h"
#include "gui/shell/pages/sheet-drag.h"
#include "gui/shell/pages/window-helpers.h"
#include "gui/shell/shell-section.h"
#include "gui/widgets/lux-caption.h"
#include "gui/widgets/page-fade.h"
#include "gui/widgets/sheet-card.h"

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace {

// Sorts the events of the watched objects in a fixed order: the frame drag, resize hooks, mouse
// gestures, the wheel, then row hover, clicks and focus frames. A step that returns true ends the
// chain, so later ones see only what earlier ones left. The rows, hooks and focus frames are
// looked up in the shared `rows` registry by the widget's address, which is why dead objects are
// tracked there. Resize handling only adjusts geometry and lets the event go on.
bool isRowEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Enter:
    case QEvent::HoverEnter:
    case QEvent::Leave:
    case QEvent::HoverLeave:
        return true;
    default:
        return false;
    }
}

QWidget* segmentThumb(QWidget* control)
{
    // Looks at direct children only and compares the exact class name, so a subclass of SegThumb
    // with its own meta-object would not be found.
    for (QObject* child : control->children()) {
        if (child->isWidgetType() && std::strcmp(child->metaObject()->className(), "SegThumb") == 0)
            return static_cast<QWidget*>(child);
    }
    return nullptr;
}

} // namespace

// Every page of every section, by index.
QList<PageEntry> MainWindow::pageTable()
{
    QList<PageEntry> all;
    for (const auto& table :
         {shellSection->pages(), profilesSection->pages(), connectionSection->pages(),
          provisioningSection->pages(), settingsSection->pages(), monitoringSection->pages()})
        all += table;
    return all;
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The drawer and the sheets are placed from here on each window resize, after the base class
    // has handled the event.
    connectionSection->layoutDrawer();
    sheets->layoutProtoSheet();
    sheets->layoutSheetOverlay();
}

// ---- smooth scrolling -----------------------------------------

void MainWindow::enableSmoothScroll(QScrollArea* area)
{
    // Wheel events over the content arrive at the viewport, so the filter and the mark go there
    // and not on the area. filterWheel() tests only that the property exists, not its value.
    area->viewport()->installEventFilter(this);
    area->viewport()->setProperty("smoothScroll", true);
}

// ---- the event filter ----------------------------------------------------------

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
    // The frame first, where the window's native object receives the press.
    if (mouse && watched == windowHandle() &&
        frameDrag.handle(this, caption ? caption->size() : QSize(), static_cast<QMouseEvent*>(event)))
        return true;
    if (type == QEvent::Resize) layoutOnResize(watched);
    if (mouse) {
        const MouseStep step = filterMouse(watched, static_cast<QMouseEvent*>(event));
        if (step == MouseStep::Consumed) return true;
        // Inside the home drawer the filter steps back altogether: the row, hover and focus steps
        // below are skipped and the widget gets the event itself.
        if (step == MouseStep::InsideDrawer) return false;
    }
    if (type == QEvent::Wheel && filterWheel(watched, static_cast<QWheelEvent*>(event))) return true;
    // A new object can take a dead one's address: joining a parent shows it is alive.
    if (type == QEvent::ChildAdded) rows.deadObjects.remove(static_cast<QChildEvent*>(event)->child());
    if (watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        hoverNamedRow(widget, event);
        if (filterRow(widget, event)) return true;
        showFocusLook(widget, event);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::layoutOnResize(QObject* watched)
{
    if (!watched->isWidgetType()) return;
    auto* widget = static_cast<QWidget*>(watched);
    if (auto* frame = qobject_cast<QFrame*>(widget)) {
        const auto hook = std::find_if(rows.resizeHooks.cbegin(), rows.resizeHooks.cend(),
                                       [frame](const WindowRows::ResizeHook& h) { return h.frame == frame; });
        // Runs a copy of the hook, so a hook that changes the list does not destroy the function
        // being run. Only the first entry for a frame is used.
        if (hook != rows.resizeHooks.cend() && hook->hook) std::function<void(QFrame*)>(hook->hook)(frame);
        auto* label = qobject_cast<QLabel*>(frame);
        // A wrapped label gets the height its new width needs as its minimum, unless a maximum
        // height was set on it. The comparison ends the chain of resizes: a label that needs 48 px
        // gets a minimum of 48, and the resize that follows finds 48 already there and changes
        // nothing.
        if (label && label->wordWrap() && label->width() > 0 && label->maximumHeight() == QWIDGETSIZE_MAX) {
            const int h = label->heightForWidth(label->width());
            if (h > 0 && h != label->minimumHeight()) label->setMinimumHeight(h);
        }
    }
    // The property holds the selected cell. A slide still running would go on moving the thumb
    // towards the place the cell had before the resize, so it is stopped and the thumb put
    // straight on the cell.
    if (auto* cell = qobject_cast<QWidget*>(widget->property("segSelPtr").value<QObject*>())) {
        if (QWidget* thumb = segmentThumb(widget)) {
            for (auto* animation : thumb->findChildren<QPropertyAnimation*>())
                animation->stop();
            thumb->setGeometry(cell->geometry());
        }
    }
    // The fade lies over the page stack outside its layout, so its size is kept in step here;
    // ensurePageFade() installs the filter that brings these resizes.
    if (widget == pages && pageFade) pageFade->setGeometry(pages->rect());
}

MainWindow::MouseStep MainWindow::filterMouse(QObject* watched, QMouseEvent* event)
{
    QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    SheetCard* card = nullptr;
    // The walk goes right up to the top: a drawer anywhere above wins over a card already met, and
    // of nested cards the outermost is kept. For an object that is no widget the loop does not
    // run.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == connectionSection->homeDrawer) return MouseStep::InsideDrawer;
        if (auto* c = qobject_cast<SheetCard*>(w)) card = c;
    }
    if (card) {
        // Under a sheet only the sheet drag may take the event; what it leaves
        // goes on to the rows, so rows inside sheets stay clickable.
        if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::LeftButton)
            scrollGestures->cancelPress();
        return sheetDrag->handle(card, event) ? MouseStep::Consumed : MouseStep::Passed;
    }
    // An active press is ended by a release on whichever watched object receives it, since the
    // pointer may have left the widget it started on. If release() returns false, the event goes
    // on to the test below.
    if (event->type() == QEvent::MouseButtonRelease && scrollGestures->pressActive() &&
        scrollGestures->release())
        return MouseStep::Consumed;
    if (widget && scrollGestures->pressOrMove(widget, event)) return MouseStep::Consumed;
    return MouseStep::Passed;
}

bool MainWindow::filterWheel(QObject* watched, QWheelEvent* event)
{
    // Smooth scrolling needs both the mark from enableSmoothScroll() and a scroll area as the
    // parent; the other wheel events go to the edge bounce.
    if (watched->isWidgetType() && watched->property("smoothScroll").isValid() &&
        qobject_cast<QScrollArea*>(watched->parent()))
        return scrollGestures->smoothWheel(static_cast<QWidget*>(watched), event);
    return scrollGestures->edgeBounce(watched, event);
}

// A row deleted under the pointer still gets a leave after its destroyed()
// (its children's deletion moves the pointer off them): a dead row is neither
// watched again nor styled.
void MainWindow::hoverNamedRow(QWidget* widget, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave) return;
    const QString name = widget->objectName();
    if (name != QLatin1String("srvRow") && name != QLatin1String("orvoRow")) return;
    if (rows.deadObjects.contains(widget)) return;
    rows.watchObject(widget);
    // The selector carries the object name, as in "#srvRow{...}", so the background falls on the
    // row and is not taken over by its differently named children.
    if (type == QEvent::Enter)
        widget->setStyleSheet(themed(
            QStringLiteral("#%1{background-color:rgba(250,250,250,20);border-radius:8px;}").arg(name)));
    else
        widget->setStyleSheet(themed(QStringLiteral("#%1{background:transparent;}").arg(name)));
}

bool MainWindow::filterRow(QWidget* widget, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!isRowEvent(type)) return false;
    const auto entry = std::find_if(rows.hoverRows.cbegin(), rows.hoverRows.cend(),
                                    [widget](const WindowRows::HoverRow& r) { return r.row == widget; });
    if (entry == rows.hoverRows.cend()) return false;
    QFrame* row = entry->row;
    // Copied out of the entry, because a click may change the list of rows and with it the entry
    // and the function being run.
    const std::function<void()> click = entry->click;
    rows.watchObject(row);
    QLabel* chevron = row->findChild<QLabel*>(QStringLiteral("chevronSlot"));
    const bool enabled = row->isEnabled();
    switch (type) {
    case QEvent::MouseButtonPress:
        // Accepting the event and returning true together keep it from the row and from its
        // parents. A disabled row swallows its press too, only without the look.
        event->accept();
        if (enabled) highlightRow(chevron, row, true, true);
        return true;
    case QEvent::MouseButtonRelease:
        event->accept();
        if (!enabled) return true;
        highlightRow(chevron, row, true, false);
        // The click comes last, after the highlight has been set, because it may delete the row;
        // neither the row nor the chevron is touched after it.
        if (click) click();
        return true;
    case QEvent::Enter:
    case QEvent::HoverEnter:
        if (enabled) highlightRow(chevron, row, true, false);
        return false;
    // Leaving clears the look without asking whether the row is enabled, so a row disabled under
    // the pointer does not stay lit.
    default:
        highlightRow(chevron, row, false, false);
        return false;
    }
}

void MainWindow::highlightRow(QLabel* chevron, QFrame* row, bool hovered, bool pressed)
{
    if (chevron) {
        // A row with a chevron slot shows its state in the slot alone: alpha 26 when pressed, 20
        // when hovered, 0 otherwise. A press passes both flags as true, so pressed is tested
        // first.
        const int alpha = pressed ? 26 : hovered ? 20 : 0;
        chevron->setStyleSheet(themed(QStringLiteral("QLabel#chevronSlot{background-color:rgba(250, 250, "
                                                     "250, %1);border:none;border-radius:12px;}")
                                          .arg(alpha)));
        return;
    }
    // Rows without a chevron are styled through dynamic properties, which the style sheet takes up
    // only once the widget is repolished.
    row->setProperty("lit", hovered);
    row->setProperty("pressed", pressed); // the dropdown row's press look
    repolish(row);
}

void MainWindow::clearRowHover()
{
    for (const WindowRows::HoverRow& entry : std::as_const(rows.hoverRows)) {
        if (!entry.row) continue;
        highlightRow(entry.row->findChild<QLabel*>(QStringLiteral("chevronSlot")), entry.row, false, false);
    }
}

void MainWindow::showFocusLook(QWidget* widget, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut) return;
    const bool focused = type == QEvent::FocusIn;
    auto show = [focused](QFrame* frame) {
        frame->setProperty("focused", focused);
        repolish(frame);
    };
    // No break after a match: several frames may follow the same field.
    for (const WindowRows::FocusFrame& entry : std::as_const(rows.focusFrames)) {
        if (entry.field == widget && entry.frame) show(entry.frame);
    }
}
