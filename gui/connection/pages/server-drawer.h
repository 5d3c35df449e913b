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
class QSpacerItem;
class QVBoxLayout;
class ServerRow;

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

    // The rows, in order; the current one's labels become currentRow*().
    void setServers(const QList<DrawerServer>& servers);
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
    QList<ServerRow*> rows() const;
    QLabel* currentRowIcon() const { return rowIcon; }
    ElideLabel* currentRowName() const { return rowName; }
    QLabel* currentRowAddress() const { return rowAddress; }
    QWidget* listContainer() const { return list; }
    QList<QWidget*> drawerItems() const { return items; }

private:
    void buildHead(QVBoxLayout* column);
    void buildItems(QVBoxLayout* column);
    ServerRow* makeRow(const DrawerServer& server);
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
    QList<QWidget*> items;
    QPointer<QLabel> rowIcon;
    QPointer<ElideLabel> rowName;
    QPointer<QLabel> rowAddress;
};
