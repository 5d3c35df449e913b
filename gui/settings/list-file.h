// The list files a user exports and imports (site lists, kill-switch DNS
// exceptions): one JSON array of strings, indented, UTF-8, nothing else.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>

// What a page hands its file dialog.
struct FileDialogSpec
{
    QString title;
    QString path; // proposed file or start folder; empty for the dialog's default
    QString filter;
};

class ListFile
{
public:
    enum class Read
    {
        Ok,
        Unreadable, // missing, a folder, no access
        NotArray,   // no JSON, or a root that is not an array
    };

    // Indented JSON (four blanks) of `list` in its order.
    static QByteArray encode(const QStringList& list);
    // The root array of `json`; false when the text is no JSON array.
    static bool decode(const QByteArray& json, QJsonArray* out);

    static Read read(const QString& path, QJsonArray* out);
    // Replaces the file atomically, so a failed write leaves the old one whole.
    static bool write(const QString& path, const QStringList& list, QString* error);
};
