/*
 * Keeps a flat list of rows and answers a view's questions about them through roles. Replacing or
 * appending rows goes through the model's reset and insert brackets. The other setters edit rows
 * in place, skip values that are already right, and report through changed(), so a view repaints
 * only what moved.
 */
#include "gui/profiles/server-list-model.h"

ServerListModel::ServerListModel(QObject* parent) : QAbstractListModel(parent) {}

int ServerListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children: only the invisible root reports rows.
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size()) return {};
    const ServerListRow& row = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case PathRole:
        return row.path;
    case SubtitleRole:
        return row.subtitle;
    case LatencyRole:
        return row.latency;
    case LatencyTextRole:
        return latencyLook(row.latency).text;
    case LatencyColourRole:
        return latencyLook(row.latency).colour;
    case CurrentRole:
        return row.isCurrent;
    case SortRole:
        // Packs two sort keys into one number: the weight in the upper 32 bits, the list place in
        // the lower. Latency 40 at place 3 gives 40 * 2^32 + 3, which sorts before any row with
        // latency 41. A row without an order uses its current position.
        return (qint64(latencyWeightOf(row.latency)) << 32) |
               qint64(row.order >= 0 ? row.order : index.row());
    default:
        return {};
    }
}

void ServerListModel::setEntries(const QList<ServerListRow>& entries)
{
    beginResetModel();
    rows = entries;
    endResetModel();
}

void ServerListModel::addEntry(const ServerListRow& entry)
{
    const int at = int(rows.size());
    beginInsertRows({}, at, at);
    rows.append(entry);
    endInsertRows();
}

int ServerListModel::rowOf(const QString& path) const
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).path == path) return i;
    return -1;
}

void ServerListModel::setLatencies(const QHash<QString, int>& latencies)
{
    int first = -1;
    int last = -1;
    for (int i = 0; i < rows.size(); ++i) {
        // A path missing from the map loses its old latency, so an empty map clears every row.
        const int latency = latencies.value(rows.at(i).path, kNoLatency);
        if (rows.at(i).latency == latency) continue;
        rows[i].latency = latency;
        if (first < 0) first = i;
        last = i;
    }
    // Changes in rows 2 and 7 give one notice for 2 to 7, unchanged rows between them included.
    changed(first, last);
}

void ServerListModel::setLatency(const QString& path, int latency)
{
    for (int i = 0; i < rows.size(); ++i) {
        // No early exit: every row with this path is updated.
        if (rows.at(i).path != path || rows.at(i).latency == latency) continue;
        rows[i].latency = latency;
        changed(i, i);
    }
}

void ServerListModel::setCurrent(const QString& path)
{
    for (int i = 0; i < rows.size(); ++i) {
        const bool current = !path.isEmpty() && rows.at(i).path == path;
        if (rows.at(i).isCurrent == current) continue;
        rows[i].isCurrent = current;
        changed(i, i);
    }
}

void ServerListModel::setTexts(int row, const QString& name, const QString& subtitle)
{
    if (row < 0 || row >= rows.size()) return;
    rows[row].name = name;
    rows[row].subtitle = subtitle;
    changed(row, row);
}

void ServerListModel::changed(int first, int last)
{
    // setLatencies() passes -1 when no row changed.
    if (first < 0) return;
    emit dataChanged(index(first), index(last));
}
