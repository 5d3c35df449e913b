#include "gui/provisioning/share-client-store.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/server-seal.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/share-file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

const QString kListKey = QStringLiteral("shareClients");
constexpr int kLastNumber = 999;
const char* const kFields[] = {"kind", "id", "plane", "server", "serverPath", "created"};

QString groupOf(const QString& name)
{
    return QStringLiteral("shareClient/") + ShareClientStore::encodedName(name);
}

bool makeShareDir()
{
    const QString dir = ShareClientStore::shareDir();
    if (!QDir().mkpath(dir)) return false;
    return QFile::setPermissions(dir,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The sealed profile into the client's file; a profile that cannot be sealed
// is not written at all, since it holds keys.
void writeClientFile(const QString& name, const QByteArray& profileJson)
{
    QByteArray sealed;
    QString error;
    if (!makeShareDir() || !sealServerBytes(profileJson, &sealed, &error) ||
        !writePrivateFile(ShareClientStore::shareClientFile(name), sealed, &error))
        OrvoProvisioning::log(QStringLiteral("share: client file not written: %1").arg(error));
}

} // namespace

ShareClientStore::ShareClientStore(QSettings* settings) : settings_(settings) {}

QString ShareClientStore::shareDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/share");
}

QString ShareClientStore::encodedName(const QString& name)
{
    return QString::fromLatin1(name.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QString ShareClientStore::shareClientFile(const QString& name)
{
    return shareDir() + QLatin1Char('/') + encodedName(name) + QStringLiteral(".json");
}

QStringList ShareClientStore::shareClients() const
{
    return settings_->value(kListKey).toStringList();
}

bool ShareClientStore::contains(const QString& name) const
{
    return shareClients().contains(name);
}

QJsonObject ShareClientStore::shareClientMeta(const QString& name) const
{
    QJsonObject meta;
    if (!contains(name)) return meta;
    settings_->beginGroup(groupOf(name));
    for (const QString& key : settings_->childKeys())
        meta.insert(key, settings_->value(key).toString());
    settings_->endGroup();
    return meta;
}

ShareClient ShareClientStore::record(const QString& name) const
{
    const QJsonObject meta = shareClientMeta(name);
    auto field = [&meta](const char* key) { return meta.value(QLatin1String(key)).toString(); };
    return ShareClient{name,
                       field("kind"),
                       field("id"),
                       field("plane"),
                       field("server"),
                       field("serverPath"),
                       field("created")};
}

bool ShareClientStore::keyTaken(const QString& name, const QString& except) const
{
    const QString key = encodedName(name);
    for (const QString& listed : shareClients()) {
        if (listed != except && encodedName(listed).compare(key, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void ShareClientStore::saveList(const QStringList& names)
{
    settings_->setValue(kListKey, names);
}

void ShareClientStore::writeFields(const QString& name, const QJsonObject& fields)
{
    settings_->remove(groupOf(name));
    settings_->beginGroup(groupOf(name));
    for (const char* key : kFields) {
        const QJsonValue value = fields.value(QLatin1String(key));
        if (!value.isUndefined()) settings_->setValue(QLatin1String(key), value.toString());
    }
    settings_->endGroup();
}

void ShareClientStore::registerShareClient(const QString& name, const QByteArray& profileJson,
                                           const QJsonObject& fields)
{
    writeClientFile(name, profileJson);
    QStringList names = shareClients();
    if (!names.contains(name)) saveList(names << name);
    QJsonObject record = fields;
    record.insert(QStringLiteral("created"), QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm"));
    writeFields(name, record);
}

bool ShareClientStore::renameShareClient(const QString& oldName, const QString& newName, QString* error)
{
    if (newName.isEmpty() || newName == oldName || !contains(oldName)) return false;
    if (keyTaken(newName, oldName)) {
        if (error)
            *error = t("A client named \"%1\" already exists. Choose another name.",
                       "Клиент с именем «%1» уже есть. Выберите другое имя.")
                         .arg(newName);
        return false;
    }
    const QJsonObject fields = shareClientMeta(oldName);
    QStringList names = shareClients();
    names.removeAll(oldName);
    saveList(names << newName);
    settings_->remove(groupOf(oldName));
    writeFields(newName, fields);
    QFile old(shareClientFile(oldName));
    if (!old.open(QIODevice::ReadOnly)) return true;
    const QByteArray sealed = old.readAll();
    old.close();
    // The new file first: a failed write keeps the old one.
    if (writePrivateFile(shareClientFile(newName), sealed)) old.remove();
    return true;
}

void ShareClientStore::deleteShareClient(const QString& name)
{
    if (!contains(name)) return;
    QFile::remove(shareClientFile(name));
    QStringList names = shareClients();
    names.removeAll(name);
    saveList(names);
    settings_->remove(groupOf(name));
}

bool ShareClientStore::knownShareClient(const QString& name, const QString& plane, const QString& serverPath,
                                        QJsonObject& profile) const
{
    const ShareClient client = record(name);
    if (!client.isUser() || client.plane != plane || client.serverPath != serverPath) return false;
    QFile file(shareClientFile(name));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QJsonObject object = QJsonDocument::fromJson(unsealServerBytes(bytes)).object();
    if (object.isEmpty()) object = QJsonDocument::fromJson(bytes).object();
    if (object.isEmpty()) return false;
    profile = object;
    return true;
}

QString ShareClientStore::freeShareName(const QString& name) const
{
    if (!keyTaken(name) || (contains(name) && !record(name).isUser())) return name;
    for (int n = 2; n <= kLastNumber; ++n) {
        const QString candidate = QStringLiteral("%1 %2").arg(name).arg(n);
        if (!keyTaken(candidate)) return candidate;
    }
    return name;
}
