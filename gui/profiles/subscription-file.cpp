#include "gui/profiles/subscription-file.h"

#include "gui/profiles/server-seal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

QString subscriptionsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/subscriptions.json");
}

QJsonArray loadSubscriptions()
{
    QFile file(subscriptionsPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(unsealServerBytes(file.readAll())).array();
}

bool saveSubscriptions(const QJsonArray& records, QString* error)
{
    QByteArray sealed;
    if (!sealServerBytes(QJsonDocument(records).toJson(QJsonDocument::Indented), &sealed, error))
        return false;
    const QString path = subscriptionsPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(sealed) != sealed.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
