/*
 * Reading back never reports an error: a file that can't be opened gives empty bytes, and text
 * that is not a JSON object gives an empty object.
 */
#include "tests/gui/support/test-data.h"

#include "gui/profiles/server-seal.h"
#include "gui/profiles/server-store.h"

#include <QFile>
#include <QJsonDocument>
#include <QSettings>

namespace TestData {

QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject readProfile(const QString& path)
{
    return QJsonDocument::fromJson(unsealServerBytes(readBytes(path))).object();
}

QString storeServer(const QJsonObject& profile)
{
    // Built without arguments, so it opens the store named by the application's organisation and
    // name, which must be set before this call.
    QSettings settings;
    ServerStore store(&settings);
    const QString path = store.writeServerFile(profile);
    store.addToServerList(path);
    settings.setValue(QStringLiteral("lastConfig"), path);
    return path;
}

} // namespace TestData
