// The home page's pull-up drawer. Collapsed it names the current server and
// its protocol, address and latency; tapped or pulled up it opens over most
// of the page with the protocol button and the list of servers. A row makes
// its server current, its gear opens the server's card. The drawer pins
// itself to its parent's bottom edge and animates its own height.
#pragma once

#include "gui/widgets/drawer-frame.h"
#include "gui/widgets/elide-label.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class ClickFrame;
class DrawerServerList;
class QSpacerItem;
class QVBoxLayout;
class ServerListModel;

// One row of the list.
struct DrawerServer
{
    QString path;
    QString name;
    QString address;
    bool current = false;
};

class ServerDrawer : public DrawerFrame
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    // `parent` is the page it lies over (not in its layout).
    explicit ServerDrawer(QWidget* parent);

    std::function<void(const QString&)> onPick;
    std::function<void(const QString&)> onGear;
    std::function<void()> onProtocol;
    // An animation ended (after the drawer laid itself out).
    std::function<void()> onSettled;

    // Where the rows come from, in order: read when the drawer opens or its
    // list is asked for, so a closed drawer costs nothing however many there are.
    void setServers(std::function<QList<DrawerServer>()> source);
    // The current row's name and address, in place.
    void setCurrentRowTexts(const QString& name, const QString& address);
    void animateDrawer(bool expand);
    // Height and geometry for the current state, without animation.
    void layoutDrawer();
    void setDrawerItemsVisible(bool visible);
    bool isExpanded() const { return expanded; }
    // H + 21 - round(H * 0.1), halves away from zero.
    static int openHeight(int parentHeight);

    // Head labels.
    void setServerName(const QString& text);
    void setSubtitle(const QString& text);
    void setProtocolLabel(const QString& text);
    ElideLabel* serverNameLabel() const { return nameLabel; }
    QLabel* serverSubtitleLabel() const { return subtitleLabel; }
    QLabel* protocolButtonLabel() const { return protocolLabel; }
    QLabel* serverChevron() const { return chevron; }
    ClickFrame* protocolButton() const { return protocolFrame; }
    // The list's rows, taken in first when they wait for the drawer to open.
    ServerListModel* rows() const;
    DrawerServerList* listView() const { return view; }
    // The current row, -1 for none.
    int currentRow() const;
    QWidget* listContainer() const { return list; }
    QList<QWidget*> drawerItems() const { return items; }

private:
    void buildHead(QVBoxLayout* column);
    void buildItems(QVBoxLayout* column);
    void takeServers() const;
    void followDrag(int height);
    void passMouseThrough();
    int targetHeight() const;

    bool expanded = false;
    ElideLabel* nameLabel = nullptr;
    QLabel* chevron = nullptr;
    QSpacerItem* nameSpacer = nullptr;
    QLabel* subtitleLabel = nullptr;
    ClickFrame* protocolFrame = nullptr;
    QLabel* protocolLabel = nullptr;
    QWidget* list = nullptr;
    QVBoxLayout* listLayout = nullptr;
    DrawerServerList* view = nullptr;
    ServerListModel* model = nullptr;
    QList<QWidget*> items;
    std::function<QList<DrawerServer>()> serverSource;
    // The source changed since the list last read it.
    mutable bool serversWaiting = false;
};
