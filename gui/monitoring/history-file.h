// Reading and writing the two history files: compact JSON written through an
// atomic replace, so a crash never leaves half a file; any file that does not
// parse reads as empty and is overwritten by the next save.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

class HistoryFile
{
public:
    // The object under `key` of the file's root; empty when the file is missing or damaged.
    static QJsonObject read(const QString& path, const QString& key);
    // {"<key>": content} in compact form; the folder is made when missing.
    static bool write(const QString& path, const QString& key, const QJsonObject& content);

    // A 64-bit field: written as a double, read back truncated; anything that
    // is no finite number in range reads as `fallback`.
    static qint64 toInt64(const QJsonValue& value, qint64 fallback = 0);

    // Drops elements from the front until at most `limit` remain.
    template <typename T> static void keepLast(QList<T>& list, int limit)
    {
        if (list.size() > limit) list.remove(0, list.size() - limit);
    }
};
