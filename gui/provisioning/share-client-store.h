// The shares the owner made, one record per client name: the name list in the
// setting "shareClients", the record's fields in the group
// "shareClient/<encoded name>/" and the shared profile sealed in
// "<share folder>/<encoded name>.json". The encoded name is the base64url form
// of the name's UTF-8 bytes, so a "/" in a name can neither nest a group nor
// leave the folder, and names that differ only in case get keys of their own.
// Key material lives only in the sealed file.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSettings>
#include <QString>
#include <QStringList>

struct ShareClient
{
    QString name;
    QString kind; // "user": a separate user on the server; anything else counts as a copy
    QString id;   // the server user id, users only
    QString plane;
    QString server;     // the server's display name when shared
    QString serverPath; // the server file revocation runs against
    QString created;    // "yyyy-MM-dd HH:mm", local time

    bool isUser() const { return kind == QLatin1String("user"); }
};

class ShareClientStore
{
public:
    // `settings` is the interface's settings store; not owned.
    explicit ShareClientStore(QSettings* settings);

    // The application's local data folder with "/share" (made 0700 when stored into).
    static QString shareDir();
    static QString encodedName(const QString& name);
    static QString shareClientFile(const QString& name);

    QStringList shareClients() const;
    // Every field of the record as texts; empty for an unknown name.
    QJsonObject shareClientMeta(const QString& name) const;
    ShareClient record(const QString& name) const;
    bool contains(const QString& name) const;

    // Stores (or replaces) the record and seals `profileJson` into its file.
    // `fields`: kind, plane, server, serverPath and, for users, id.
    void registerShareClient(const QString& name, const QByteArray& profileJson, const QJsonObject& fields);
    // Moves a record to a new name, fields, creation time and sealed file
    // unchanged. Refused with `error` when another record holds the name;
    // false without a text for an unknown old name, an empty or unchanged new one.
    bool renameShareClient(const QString& oldName, const QString& newName, QString* error = nullptr);
    void deleteShareClient(const QString& name);

    // The stored profile of a separate user of `plane` on the server file `serverPath`.
    bool knownShareClient(const QString& name, const QString& plane, const QString& serverPath,
                          QJsonObject& profile) const;
    // The name a new share is stored under: the name itself unless a separate
    // user holds it, else "<name> N" with the first free N from 2 to 999.
    QString freeShareName(const QString& name) const;

private:
    // Whether a listed name other than `except` has the same key as `name`,
    // also where a store compares keys without regard to case.
    bool keyTaken(const QString& name, const QString& except = {}) const;
    void saveList(const QStringList& names);
    void writeFields(const QString& name, const QJsonObject& fields);

    QSettings* settings_;
};
