// The servers page: every saved server as a painted row (badge, name,
// protocols and address, latency), fastest first, ties in the order the window
// hands them over. A row tells the window which server was picked.
#pragma once

#include "gui/profiles/server-list-rows.h"
#include "gui/widgets/toolkit-host.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QModelIndex;
class QSortFilterProxyModel;
class QVBoxLayout;
class ServerListModel;

class ServersPage : public QWidget
{
    Q_OBJECT
public:
    explicit ServersPage(const ToolkitHost& host, QWidget* parent = nullptr);

    QWidget* listBox() const { return box; }
    QVBoxLayout* listLayout() const { return list; }

    ServerListModel* model() const { return rows_; }
    // The list as shown, fastest first.
    QListView* listView() const { return view; }

    // Replaces the list: one row each, or the empty-list line.
    void setRows(const QList<ServerListRow>& rows);
    // Appends one row; latency kNoLatency shows no label.
    void addServerRow(const QString& name, const QString& subtitle, bool isCurrent,
                      std::function<void()> onClick, int latency);
    // A probe's results: the rows change and move in place.
    void setLatencies(const QHash<QString, int>& latencies);
    // One server's result while a probe run goes on: its row moves in place.
    void setLatency(const QString& path, int latency);

signals:
    void serverClicked(const QString& path);

private:
    void picked(const QModelIndex& index);
    void fitList();

    QWidget* box = nullptr;
    QVBoxLayout* list = nullptr;
    QLabel* none = nullptr;
    ServerListModel* rows_ = nullptr;
    QSortFilterProxyModel* sorted = nullptr;
    QListView* view = nullptr;
    // Rows added with their own action, by model row.
    QHash<int, std::function<void()>> actions;
};

// A 32 x 32 rounded badge with the catalogue icon drawn in `colour`.
QPixmap makeServerBadge(int icon, const QColor& colour);
