/*
 * Turns pointer events into hover, press and pick for rows that are painted, not built from
 * widgets. The press, move and leave handlers keep the shared state (the hovered index, whether
 * the gear is meant, whether the button is down), and one method turns that state into the place
 * and strength of two overlay widgets. A change of that state or of the rows' positions must be
 * followed by that method, or the overlays show the old state.
 */
#include "gui/connection/pages/drawer-server-list.h"

#include "gui/connection/pages/drawer-row-delegate.h"
#include "gui/profiles/server-list-model.h"
#include "gui/widgets/state-layer.h"

#include <QMouseEvent>

namespace {

constexpr int kLayer = 48;

} // namespace

DrawerServerList::DrawerServerList(ServerListModel* model, QWidget* parent)
    : QListView(parent), rows(model), rowHover(nullptr), gearHover(nullptr)
{
    setModel(model);
    setItemDelegate(new DrawerRowDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, moves arrive only while a button is held and hover would not work.
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView{background:transparent;border:none;}"));
    viewport()->setAutoFillBackground(false);
    rowHover = new StateLayer(viewport());
    gearHover = new StateLayer(viewport());
    for (StateLayer* layer : {rowHover, gearHover}) {
        // The overlays lie over the rows, so they must let the pointer through to the viewport.
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
        layer->hide();
    }
    // The rows under the pointer change with the list: the overlays follow.
    const auto forget = [this] {
        // Also voids a press begun before the change: on release the index no longer equals
        // `hovered`, so nothing is picked.
        hovered = QPersistentModelIndex();
        syncLayers();
    };
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    // The current mark may have moved to or from the hovered row, which decides whether its radio
    // overlay shows.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { syncLayers(); });
}

QRect DrawerServerList::rowRect(int row) const
{
    return visualRect(rows->index(row));
}

QRect DrawerServerList::gearRect(int row) const
{
    const QRect rect = rowRect(row);
    return rect.isEmpty() ? QRect() : DrawerRowDelegate::gearRect(rect);
}

void DrawerServerList::track(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    const bool gear = index.isValid() && DrawerRowDelegate::gearRect(visualRect(index)).contains(point);
    if (index == hovered && gear == onGearPart) return;
    // Leaving the row cancels the press. Sliding from the mark to the gear of the same row keeps
    // it, and the release point then decides.
    if (index != hovered) pressed = false;
    hovered = index;
    onGearPart = gear;
    syncLayers();
}

void DrawerServerList::syncLayers()
{
    const QRect rect = hovered.isValid() ? visualRect(hovered) : QRect();
    const bool current = hovered.isValid() && hovered.data(ServerListModel::CurrentRole).toBool();
    // With no row the overlays are not moved, so they fade out where they last stood.
    if (!rect.isEmpty()) {
        // center() of an even-sized rectangle rounds down, hence the extra pixel: for a row at 0,0
        // it gives (27, 35), corrected to (28, 36), and the overlay's corner lands at (4, 12).
        rowHover->move(DrawerRowDelegate::radioRect(rect).center() + QPoint(1, 1) -
                       QPoint(kLayer / 2, kLayer / 2));
        gearHover->move(DrawerRowDelegate::gearRect(rect).topLeft());
        rowHover->show();
        gearHover->show();
    }
    rowHover->glideHover(!rect.isEmpty() && !onGearPart && !current ? 1.0 : 0.0);
    rowHover->glidePress(!rect.isEmpty() && pressed && !onGearPart && !current ? 1.0 : 0.0);
    gearHover->glideHover(!rect.isEmpty() && onGearPart ? 1.0 : 0.0);
    gearHover->glidePress(!rect.isEmpty() && pressed && onGearPart ? 1.0 : 0.0);
}

void DrawerServerList::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    track(event->position().toPoint());
    // Set after tracking, which clears the flag when the row changes.
    pressed = hovered.isValid();
    syncLayers();
}

void DrawerServerList::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const bool wasPressed = pressed;
    // The press ends before the callback runs, because picking a server may change the list. The
    // path below is a copy for the same reason.
    pressed = false;
    syncLayers();
    // A press on one row released on another picks nothing.
    if (!wasPressed || !index.isValid() || index != hovered) return;
    const QString path = index.data(ServerListModel::PathRole).toString();
    if (DrawerRowDelegate::gearRect(visualRect(index)).contains(point)) {
        if (onGear) onGear(path);
    } else if (onPick) {
        onPick(path);
    }
}

void DrawerServerList::mouseMoveEvent(QMouseEvent* event)
{
    track(event->position().toPoint());
    event->accept();
}

void DrawerServerList::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    hovered = QPersistentModelIndex();
    onGearPart = false;
    pressed = false;
    syncLayers();
}

void DrawerServerList::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls first, so that the row's rectangle read afterwards is the new one.
    QListView::scrollContentsBy(dx, dy);
    syncLayers();
}
