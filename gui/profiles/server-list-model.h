// The rows of a server list as a model the lists paint from: one entry per
// server, in the order handed over. A probe result changes its rows in place.
#pragma once

#include "gui/profiles/server-list-rows.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

class ServerListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        PathRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole, // protocols and address, or the address alone
        LatencyRole,
        LatencyTextRole,
        LatencyColourRole, // #RRGGBB
        CurrentRole,
        // Fastest first, then the order the rows were handed over in.
        SortRole,
    };

    explicit ServerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Replaces every row.
    void setEntries(const QList<ServerListRow>& entries);
    // Appends one row.
    void addEntry(const ServerListRow& entry);
    const QList<ServerListRow>& entries() const { return rows; }
    // The row of a server file, -1 when it is not listed.
    int rowOf(const QString& path) const;

    // Each row's latency from the map (kNoLatency without an entry); one
    // change notice over the rows that changed.
    void setLatencies(const QHash<QString, int>& latencies);
    // One server's latency as its probe answers; other rows stay as they are.
    void setLatency(const QString& path, int latency);
    // The current mark moves to `path` (none for an unlisted one).
    void setCurrent(const QString& path);
    // The texts of one row, in place.
    void setTexts(int row, const QString& name, const QString& subtitle);

private:
    void changed(int first, int last);

    QList<ServerListRow> rows;
};
