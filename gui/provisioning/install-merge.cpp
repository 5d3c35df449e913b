#include "gui/provisioning/install-merge.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/setup-codes.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>

namespace {

const QStringList& wireGuardFamilyKeys()
{
    static const QStringList keys = {
        "serverPort",        "privateKey", "serverPublicKey",  "serverPskKey",       "deviceIpv4Address",
        "serverIpv4Gateway", "deviceMTU",  "primaryDnsServer", "secondaryDnsServer", "persistentKeepalive"};
    return keys;
}

QString address(const QJsonObject& profile)
{
    return profile.value(QLatin1String("serverIpv4AddrIn")).toString();
}

bool isOwgRole(const QString& role)
{
    return role.isEmpty() || role == QLatin1String("awg");
}

// The file a first set-up or OWG install lands in: the listed file of the same
// server, else the current one when it is that server, else a new one (empty).
QString sameServerFile(const ServerStore& store, const QString& host)
{
    for (const QString& path : store.serverFiles()) {
        if (address(ServerStore::configFromFile(path)) == host) return path;
    }
    const QString current = store.currentPath();
    if (!current.isEmpty() && address(ServerStore::configFromFile(current)) == host) return current;
    return {};
}

InstallOutcome refused(const QString& text, const QString& why)
{
    OrvoProvisioning::log(QStringLiteral("setup: result refused: %1").arg(why));
    InstallOutcome outcome;
    outcome.error = text;
    return outcome;
}

InstallOutcome applyRemoval(ServerStore& store, const SetupRun& run)
{
    InstallOutcome outcome;
    outcome.path = store.currentPath().isEmpty() ? store.defaultPath() : store.currentPath();
    outcome.ok = store.sweepProtocol(run.removalTarget);
    if (!outcome.ok) {
        outcome.error =
            t("The protocol was removed from the server, but the server file could not be written.",
              "Протокол удалён с сервера, но файл сервера не удалось записать.");
        return outcome;
    }
    outcome.next = InstallOutcome::Next::ServerCard;
    const QString server = address(ServerStore::configFromFile(store.serverConfigPath()));
    outcome.toast = t("%1 has been removed from the server '%2'", "%1 был удален с сервера '%2'")
                        .arg(protoTitle(run.removalTarget), server);
    return outcome;
}

QString anotherServerText(const QString& host)
{
    return t("The server's answer is for another server (%1).",
             "Ответ сервера относится к другому серверу (%1).")
        .arg(host);
}

// The addresses the run's host stands for; a name is looked up (the run just connected to it).
QStringList runAddresses(const QString& runHost)
{
    QHostAddress literal;
    if (literal.setAddress(runHost)) return {literal.toString()};
    QStringList addresses;
    for (const QHostAddress& address : QHostInfo::fromName(runHost).addresses())
        addresses << address.toString();
    return addresses;
}

} // namespace

QString SetupRun::serverRole() const
{
    return role.isEmpty() ? QStringLiteral("awg") : role;
}

const QStringList& installResultKeys(const QString& role)
{
    static const QStringList common = {"serverIpv4AddrIn", "serverName"};
    static const QStringList awg =
        common + wireGuardFamilyKeys() + owgParameterKeys() + QStringList{"awgInstalled"};
    static const QStringList wireguard = common + wireGuardFamilyKeys() + QStringList{"wgInstalled"};
    static const QStringList xray =
        common + QStringList{"xrayServerPort", "xraySni",  "xrayPublicKey", "xrayShortId",
                             "xrayUuid",       "xrayFlow", "xrayProtocol",  "xrayFingerprint"};
    static const QStringList openvpn =
        common + QStringList{"ovpnInstalled", "ovpnCaCert",     "ovpnClientCert", "ovpnClientKey",
                             "ovpnTaKey",     "ovpnServerPort", "ovpnTransport",  "ovpnLocalPort"};
    static const QStringList ipsec =
        common + QStringList{"ipsecInstalled", "ipsecUser", "ipsecPass", "ipsecCaCert"};
    static const QStringList none;
    if (isOwgRole(role)) return awg;
    if (role == QLatin1String("wireguard")) return wireguard;
    if (role == QLatin1String("xray")) return xray;
    if (role == QLatin1String("openvpn")) return openvpn;
    if (role == QLatin1String("ipsec")) return ipsec;
    return none;
}

QJsonObject mergeInstallResult(const QJsonObject& existing, const QJsonObject& result, const SetupRun& run,
                               int newServerNumber)
{
    QJsonObject profile = existing;
    // The old plane is kept before its flat keys are overwritten.
    const QString oldPlane = planeFromDeviceAddress(profile);
    const QString oldKey = QStringLiteral("plane_") + oldPlane;
    if (!oldPlane.isEmpty() && !profile.contains(oldKey)) profile.insert(oldKey, planeSnapshot(profile));
    for (const QString& key : installResultKeys(run.role)) {
        if (result.contains(key)) profile.insert(key, result.value(key));
    }
    if (run.role == QLatin1String("wireguard")) {
        for (const QString& key : owgParameterKeys())
            profile.remove(key);
        profile.remove(QStringLiteral("awgInstalled"));
        profile.insert(QStringLiteral("plane_wireguard"), planeSnapshot(profile));
    } else if (run.role == QLatin1String("awg")) {
        profile.remove(QStringLiteral("wgInstalled"));
        profile.insert(QStringLiteral("plane_awg"), planeSnapshot(profile));
    }
    profile.insert(QStringLiteral("sshUser"), run.user.trimmed());
    profile.insert(QStringLiteral("sshPort"), run.port);
    if (!run.secret.isEmpty()) profile.insert(QStringLiteral("sshPassword"), run.secret);
    if (!profile.contains(QLatin1String("serverName")))
        profile.insert(QStringLiteral("serverName"), serverNameTemplate().arg(newServerNumber));
    return profile;
}

namespace InstallMerge {

namespace {

// The file the result belongs to; `existing` says whether it is already a server file.
QString chooseTarget(const ServerStore& store, const SetupRun& run, const QString& host, bool* existing)
{
    if (isOwgRole(run.role)) {
        const QString same = sameServerFile(store, host);
        *existing = !same.isEmpty();
        return same;
    }
    const QString current = store.currentPath().isEmpty() ? store.defaultPath() : store.currentPath();
    *existing = true;
    return current;
}

} // namespace

bool answerBelongsToRun(const QString& answerHost, const QString& runHost, const QStringList& runAddresses)
{
    if (answerHost.isEmpty()) return false;
    if (answerHost.compare(runHost, Qt::CaseInsensitive) == 0) return true;
    QHostAddress answer;
    if (!answer.setAddress(answerHost)) return false;
    QHostAddress host;
    if (host.setAddress(runHost)) return answer.isEqual(host);
    for (const QString& text : runAddresses) {
        if (answer.isEqual(QHostAddress(text))) return true;
    }
    return false;
}

InstallOutcome apply(ServerStore& store, const SetupRun& run, const QString& resultText, bool tunnelUp)
{
    if (run.isRemoval()) return applyRemoval(store, run);
    const QJsonObject result = QJsonDocument::fromJson(resultText.toUtf8()).object();
    if (result.isEmpty()) return refused({}, QStringLiteral("no JSON object"));
    const QString host = address(result);
    if (host.isEmpty())
        return refused(
            t("The server's answer names no server address.", "В ответе сервера нет адреса сервера."),
            QStringLiteral("no serverIpv4AddrIn"));
    // The answer never picks the file: it must name the server the run talked to.
    if (!answerBelongsToRun(host, run.host,
                            host.compare(run.host, Qt::CaseInsensitive) == 0 ? QStringList()
                                                                             : runAddresses(run.host))) {
        InstallOutcome outcome =
            refused(anotherServerText(host),
                    QStringLiteral("answer names %1, the run went to %2").arg(host, run.host));
        outcome.code = OrvoSetup::InvalidRequest;
        return outcome;
    }
    bool existing = false;
    const QString target = chooseTarget(store, run, host, &existing);
    const QJsonObject old = existing ? ServerStore::configFromFile(target) : QJsonObject();
    const QString oldHost = address(old);
    if (!oldHost.isEmpty() && oldHost != host)
        return refused(anotherServerText(host),
                       QStringLiteral("address %1 for a file of %2").arg(host, oldHost));
    const bool isNew = !existing;
    const QJsonObject profile =
        mergeInstallResult(old, result, run, isNew ? store.firstFreeServerNumber() : 1);
    QString why;
    const QString path = isNew ? store.writeServerFile(profile, &why)
                               : (ServerStore::writeProfileTo(target, profile, &why) ? target : QString());
    if (!isNew) store.catalog()->profileWritten(target);
    if (path.isEmpty())
        return refused(t("The server is set up, but its file could not be written: %1",
                         "Сервер настроен, но его файл не удалось записать: %1")
                           .arg(why),
                       why);
    InstallOutcome outcome;
    outcome.ok = true;
    outcome.path = path;
    outcome.isNew = isNew;
    outcome.deactivate = tunnelUp && path != store.currentPath();
    ServerCatalog::Batch batch(store.catalog());
    store.setActiveServer(path);
    if (isNew) store.addToServerList(path);
    if (isOwgRole(run.role)) {
        outcome.next = InstallOutcome::Next::Home;
        outcome.toast =
            t("Your server is set up and the config has been updated. Press Connect to go through it.",
              "Сервер установлен, конфиг обновлён. Нажмите «Подключиться», чтобы войти через него.");
    } else {
        outcome.next = InstallOutcome::Next::ServerCard;
        outcome.toast = t("%1 installed successfully.", "%1 успешно установлен.").arg(protoTitle(run.role));
    }
    return outcome;
}

} // namespace InstallMerge
