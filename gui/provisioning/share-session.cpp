#include "gui/provisioning/share-session.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/share-client-store.h"
#include "gui/provisioning/share-users.h"
#include "gui/provisioning/shared-client-config.h"

#include <QJsonDocument>
#include <QPointer>

namespace {

constexpr int kShortToast = 4000;
constexpr int kGoneToast = 6000;
constexpr int kLongToast = 8000;

QByteArray compact(const QJsonObject& profile)
{
    return QJsonDocument(profile).toJson(QJsonDocument::Compact);
}

QString copyNote(bool olderServer)
{
    const QString copy =
        t("This is a copy of your own access: a second device with it will conflict with yours, "
          "and it cannot be revoked on the server. ",
          "Это копия вашего собственного доступа: второе устройство с ней будет мешать вашему, а "
          "отозвать её на сервере нельзя. ");
    if (olderServer)
        return copy +
               t("The server's ORVO software is older: it cannot create separate users for this protocol "
                 "yet. Reinstall the protocol on the server — its settings and keys are kept.",
                 "ORVO на сервере устарела: отдельных пользователей для этого протокола она создавать пока "
                 "не умеет. Переустановите протокол на сервере — настройки и ключи сохранятся.");
    return copy +
           t("Separate users — for OWG, WireGuard, XRay, IPsec or OpenVPN — can be created only by the "
             "server's owner with the SSH password stored.",
             "Отдельных пользователей — для OWG, WireGuard, XRay, IPsec или OpenVPN — может создавать только "
             "владелец сервера с сохранённым SSH-паролем.");
}

QJsonObject recordFields(const char* kind, const QString& plane, const QString& server, const QString& path)
{
    return QJsonObject{
        {"kind", QLatin1String(kind)}, {"plane", plane}, {"server", server}, {"serverPath", path}};
}

} // namespace

ShareSession::ShareSession(ServerStore* servers, ShareClientStore* clients, Exec exec, QObject* parent)
    : QObject(parent), servers(servers), clients(clients), exec(std::move(exec))
{
}

void ShareSession::runShare(int format, bool fullAccess, const QString& typedName, const QString& shareProto)
{
    const QString path = servers->serverConfigPath();
    const QJsonObject serverFile = serverToShare();
    if (serverFile.isEmpty()) return;
    shareContent = ShareContent();
    shareNote.clear();
    if (fullAccess) {
        showContent(ShareContent::prepareFullAccess(serverFile, servers->serverDisplayName()));
        return;
    }
    if (shareBusy) return;
    QString protocol = protocolOfShareFormat(format);
    if (protocol.isEmpty()) protocol = shareProto;
    const bool separateUser =
        supportsShareUsers(protocol) && !serverFile.value(QLatin1String("sshPassword")).toString().isEmpty();
    QString name = typedName.trimmed();
    if (name.isEmpty()) name = QStringLiteral("client");
    name = clients->freeShareName(name);
    QJsonObject stored;
    if (!separateUser)
        finishCopyShare(format, protocol, name, false);
    else if (clients->knownShareClient(name, protocol, path, stored))
        showContent(ShareContent::prepare(format, stored, protocol, servers->serverDisplayName()));
    else
        issueShareUser(format, protocol, name, 0);
}

void ShareSession::issueShareUser(int format, const QString& protocol, const QString& name, int attempt)
{
    issue(Issue{format, protocol, name, attempt, servers->serverConfigPath(), servers->serverDisplayName()});
}

// Retries keep the server of the first attempt, whatever became current meanwhile.
void ShareSession::issue(const Issue& call)
{
    const QString id = shareUserId(call.name, call.attempt);
    const QString command = userAddCommand(call.protocol, id);
    if (command.isEmpty()) {
        setBusy(false);
        setStatus(userNotCreatedText(unexpectedAnswerText()), true);
        return;
    }
    setBusy(true);
    setStatus(t("Creating a separate user on the server…", "Создаём на сервере отдельного пользователя…"),
              false);
    OrvoProvisioning::log(
        QStringLiteral("uni215: issue plane=%1 id=%2 attempt=%3").arg(call.protocol, id).arg(call.attempt));
    QPointer<ShareSession> self(this);
    // Quiet: the answer carries the new user's keys.
    exec(call.serverPath, command, true, [self, call](const QString& out, int code, const QString& err) {
        if (self) self->onShareUserIssued(call, out, code, err);
    });
}

void ShareSession::onShareUserIssued(const Issue& call, const QString& out, int exitCode, const QString& err)
{
    QJsonObject addResult;
    if (exitCode == 0 && parseUserAddOutput(call.protocol, out.toUtf8(), addResult)) {
        finishUserShare(call, shareUserId(call.name, call.attempt), addResult);
        return;
    }
    const QString toolError = toolErrorText(out, err);
    if (exitCode == 3 && call.attempt < kLastAttempt && toolError.contains(QLatin1String("already exists"))) {
        Issue next = call;
        ++next.attempt;
        issue(next);
        return;
    }
    if (exitCode == 2 && toolError.startsWith(QLatin1String("usage:"))) {
        OrvoProvisioning::log(QStringLiteral("uni233: the server's orvo-server is older - a copy"));
        finishCopyShare(call.format, call.protocol, call.name, true);
        return;
    }
    OrvoProvisioning::log(
        QStringLiteral("uni215: issue failed rc=%1 err=%2").arg(exitCode).arg(err.left(80)));
    setBusy(false);
    setStatus(shareUserErrorText(exitCode, out, err), true);
}

void ShareSession::finishUserShare(const Issue& call, const QString& id, const QJsonObject& addResult)
{
    const QJsonObject source = planeConfig(ServerStore::configFromFile(call.serverPath), call.protocol);
    const QJsonObject config = buildSharedClientConfig(call.protocol, source, addResult);
    const ShareContent content = ShareContent::prepare(call.format, config, call.protocol, call.serverName);
    QJsonObject fields = recordFields("user", call.protocol, call.serverName, call.serverPath);
    fields.insert(QStringLiteral("id"), id);
    clients->registerShareClient(call.name, compact(config), fields);
    setBusy(false);
    setStatus({}, false);
    shareNote =
        t("A separate user \"%1\" is created on the server. Revoke them any time in the Users tab.",
          "На сервере создан отдельный пользователь «%1». Отозвать его можно в любой момент на вкладке "
          "«Пользователи».")
            .arg(call.name);
    emit usersChanged();
    showContent(content);
}

void ShareSession::finishCopyShare(int format, const QString& protocol, const QString& name, bool olderServer)
{
    setBusy(false);
    setStatus({}, false);
    const QString path = servers->serverConfigPath();
    const QString server = servers->serverDisplayName();
    // Only the shared protocol's members: no SSH access, no other protocol's keys.
    const QJsonObject config = copyShareConfig(ServerStore::configFromFile(path), protocol);
    const ShareContent content = ShareContent::prepare(format, config, protocol, server);
    clients->registerShareClient(name, compact(config), recordFields("copy", protocol, server, path));
    shareNote = copyNote(olderServer);
    emit usersChanged();
    showContent(content);
}

void ShareSession::shareCopy(int format, const QString& protocol, const QString& name)
{
    if (serverToShare().isEmpty() || shareBusy) return;
    finishCopyShare(format, protocol, clients->freeShareName(name), false);
}

void ShareSession::prepareShare(int format, const QString& protocol)
{
    const QJsonObject serverFile = serverToShare();
    if (serverFile.isEmpty()) return;
    shareNote.clear();
    shareContent =
        ShareContent::prepare(format, shareJson(serverFile, false), protocol, servers->serverDisplayName());
}

QJsonObject ShareSession::serverToShare()
{
    const QJsonObject serverFile = ServerStore::configFromFile(servers->serverConfigPath());
    if (!serverFile.value(QLatin1String("serverIpv4AddrIn")).toString().isEmpty()) return serverFile;
    emit toast(t("Connect a server first — nothing to share yet.",
                 "Сначала подключите сервер — делиться пока нечем."),
               kLongToast, true, false);
    return {};
}

void ShareSession::revokeShareUser(const QString& name)
{
    const ShareClient client = clients->record(name);
    const QString command = userRemoveCommand(client.plane, client.id);
    OrvoProvisioning::log(QStringLiteral("uni215: revoke plane=%1 id=%2").arg(client.plane, client.id));
    if (command.isEmpty()) {
        removeShareClient(name);
        return;
    }
    // A record without its server file asks first; an empty path would mean
    // the default server file, which is not the server the user was made on.
    if (client.serverPath.isEmpty()) {
        onShareUserRevoked(name, {}, ManagementSsh::NoCredentials, {});
        return;
    }
    emit toast(t("Revoking on the server…", "Отзываем на сервере…"), kShortToast, false, false);
    QPointer<ShareSession> self(this);
    exec(client.serverPath, command, false, [self, name](const QString& out, int code, const QString& err) {
        if (self) self->onShareUserRevoked(name, out, code, err);
    });
}

void ShareSession::onShareUserRevoked(const QString& name, const QString& out, int exitCode,
                                      const QString& err)
{
    if (exitCode == 0 || exitCode == 3) {
        removeShareClient(name);
        emit toast(exitCode == 0 ? t("Access revoked", "Доступ отозван")
                                 : t("This user is no longer on the server — the entry is removed.",
                                     "Этого пользователя уже нет на сервере — запись удалена."),
                   exitCode == 0 ? kShortToast : kGoneToast, false, true);
        return;
    }
    if (exitCode == ManagementSsh::NoCredentials) {
        emit removeQuestion(name);
        return;
    }
    const QString toolError = outputError(out.toUtf8() + '\n' + err.toUtf8());
    emit toast(
        t("Could not revoke the access on the server. %1The user stays in the list — try again.",
          "Не удалось отозвать доступ на сервере. %1Пользователь остаётся в списке — попробуйте ещё раз.")
            .arg(toolError.isEmpty() ? QString() : toolError + QLatin1Char(' ')),
        kLongToast, true, false);
}

void ShareSession::removeShareClient(const QString& name)
{
    clients->deleteShareClient(name);
    emit usersChanged();
}

bool ShareSession::renameShareClient(const QString& oldName, const QString& newName, QString* error)
{
    const bool renamed = clients->renameShareClient(oldName, newName.trimmed(), error);
    if (renamed) emit usersChanged();
    return renamed;
}

void ShareSession::showContent(const ShareContent& content)
{
    shareContent = content;
    emit contentReady();
}

void ShareSession::setBusy(bool on)
{
    if (shareBusy == on) return;
    shareBusy = on;
    emit busyChanged(on);
}

void ShareSession::setStatus(const QString& text, bool error)
{
    emit statusChanged(text, error);
}

QString ShareSession::kindText(const ShareClient& client)
{
    if (client.isUser())
        return t("Separate user on the server (%1)", "Отдельный пользователь на сервере (%1)")
            .arg(protoTitle(client.plane));
    return t("A copy of your own access — the server cannot revoke it",
             "Копия вашего собственного доступа — сервер не может её отозвать");
}

ShareQuestion ShareSession::revokeUserQuestion(const QString& name)
{
    return {t("Revoke the config for a user - %1?", "Отозвать конфигурацию для пользователя - %1?").arg(name),
            t("The user will no longer be able to connect to your server.",
              "Пользователь больше не сможет подключаться к вашему серверу."),
            t("Continue", "Продолжить"), t("Cancel", "Отменить")};
}

ShareQuestion ShareSession::removeCopyQuestion(const QString& name)
{
    return {
        t("Remove \"%1\" from the list?", "Удалить «%1» из списка?").arg(name),
        t("This was a copy of your own access. The server will keep accepting it. To stop it, remove the "
          "protocol from the server and install it again — a plain reinstall keeps the keys. Issued users — "
          "including IPsec and OpenVPN — are revoked separately from the Users list.",
          "Это была копия вашего собственного доступа. Сервер продолжит её принимать. Чтобы прекратить "
          "доступ, удалите протокол с сервера и установите его заново — при простой переустановке ключи "
          "сохраняются. Выданные пользователи — включая IPsec и OpenVPN — отзываются отдельно из списка "
          "«Пользователи»."),
        t("Remove", "Удалить"), t("Cancel", "Отменить")};
}

ShareQuestion ShareSession::goneServerQuestion(const QString& name)
{
    return {t("Remove \"%1\" from the list?", "Удалить «%1» из списка?").arg(name),
            t("The server is not available in ORVO any more. The user stays on the server.",
              "Этого сервера больше нет в ORVO. Пользователь останется на сервере."),
            t("Remove", "Удалить"), t("Cancel", "Отменить")};
}
