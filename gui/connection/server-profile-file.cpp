#include "gui/connection/server-profile-file.h"

#include "common/sealed-blob.h"
#include "gui/profiles/server-seal.h"

#include <QFile>
#include <QJsonDocument>

bool readServerProfile(const QString& path, QJsonObject* profile, QString* error)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    const QByteArray stored = file.readAll();
    const QByteArray plain = unsealServerBytes(stored);
    if (stored.startsWith(OrvoProto::kSealTag) && plain.isEmpty()) {
        *error = QStringLiteral("%1 is sealed for another account or damaged").arg(path);
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(plain);
    if (!doc.isObject()) {
        *error = QStringLiteral("%1 holds no JSON object").arg(path);
        return false;
    }
    *profile = doc.object();
    return true;
}
