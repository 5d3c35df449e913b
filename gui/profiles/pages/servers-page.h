// The servers page: every saved server as a row (badge, name, protocols and
// address, latency), in the order the window hands them over. A row tells the
// window which server was picked.
#pragma once

#include "gui/profiles/server-list-rows.h"
#include "gui/widgets/toolkit-host.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QVBoxLayout;

class ServersPage : public QWidget
{
    Q_OBJECT
public:
    explicit ServersPage(const ToolkitHost& host, QWidget* parent = nullptr);

    QWidget* listBox() const { return box; }
    QVBoxLayout* listLayout() const { return list; }

    // Rebuilds the list: one row each, or the empty-list line.
    void setRows(const QList<ServerListRow>& rows);
    // Appends one row; latency kNoLatency shows no label.
    void addServerRow(const QString& name, const QString& subtitle, bool isCurrent,
                      std::function<void()> onClick, int latency);

signals:
    void serverClicked(const QString& path);

private:
    QWidget* box = nullptr;
    QVBoxLayout* list = nullptr;
};

// A 32 x 32 rounded badge with the catalogue icon drawn in `colour`.
QPixmap makeServerBadge(int icon, const QColor& colour);
