// The home drawer's list of servers: painted rows over the server list model.
// A left release on a row picks it, on its gear opens its card; the pointer's
// row shows the hover and press overlay on its radio mark (none on the
// current row), the gear its own.
#pragma once

#include <QListView>
#include <QPersistentModelIndex>

#include <functional>

class ServerListModel;
class StateLayer;

class DrawerServerList : public QListView
{
    Q_OBJECT
public:
    explicit DrawerServerList(ServerListModel* model, QWidget* parent = nullptr);

    std::function<void(const QString&)> onPick;
    std::function<void(const QString&)> onGear;

    // A row's rectangles in the viewport; empty for a row not listed.
    QRect rowRect(int row) const;
    QRect gearRect(int row) const;

    // The pointer's row (-1 for none) and whether it is on the gear.
    int hoveredRow() const { return hovered.isValid() ? hovered.row() : -1; }
    bool isGearHovered() const { return onGearPart; }
    StateLayer* rowLayer() const { return rowHover; }
    StateLayer* gearLayer() const { return gearHover; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void track(const QPoint& point);
    void syncLayers();

    ServerListModel* rows;
    StateLayer* rowHover;
    StateLayer* gearHover;
    QPersistentModelIndex hovered;
    bool onGearPart = false;
    bool pressed = false;
};
