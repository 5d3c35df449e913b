/*
 * Converts string lists to JSON bytes and back, with read and write adding the file access around
 * decode and encode.
 */
#include "gui/settings/list-file.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

QByteArray ListFile::encode(const QStringList& list)
{
    return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Indented);
}

bool ListFile::decode(const QByteArray& json, QJsonArray* out)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Broken text and an object root both end here with *out untouched. Elements are not checked,
    // so [1,"a"] passes.
    if (!document.isArray()) return false;
    *out = document.array();
    return true;
}

ListFile::Read ListFile::read(const QString& path, QJsonArray* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Read::Unreadable;
    return decode(file.readAll(), out) ? Read::Ok : Read::NotArray;
}

bool ListFile::write(const QString& path, const QStringList& list, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(list)) < 0 || !file.commit()) {
        // error may be null.
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}
