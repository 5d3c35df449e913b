#include "gui/provisioning/management-ssh.h"

#include "gui/profiles/server-store.h"
#include "gui/provisioning/management-run.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/ssh-tools.h"

bool ManagementCredentials::usable() const
{
    return !host.isEmpty() && !password.isEmpty() && !host.startsWith(QLatin1Char('-')) &&
           !user.startsWith(QLatin1Char('-'));
}

ManagementCredentials managementCredentials(const QJsonObject& profile)
{
    ManagementCredentials creds;
    creds.host = profile.value(QLatin1String("serverIpv4AddrIn")).toString();
    const QJsonValue user = profile.value(QLatin1String("sshUser"));
    if (user.isString()) creds.user = user.toString();
    const QJsonValue port = profile.value(QLatin1String("sshPort"));
    const int value = port.isString() ? port.toString().toInt() : int(port.toDouble());
    creds.port = value >= 1 ? value : 22;
    creds.password = profile.value(QLatin1String("sshPassword")).toString();
    return creds;
}

ManagementSsh::ManagementSsh(ServerStore* serverStore, QObject* parent) : QObject(parent), store(serverStore)
{
}

void ManagementSsh::sshExec(const QString& command, std::function<void(const QString&, bool)> done)
{
    sshExecFor(store->currentPath(), command, false,
               [done](const QString& out, int exitCode, const QString&) { done(out, exitCode == 0); });
}

void ManagementSsh::sshExecFor(const QString& path, const QString& command, bool quiet,
                               ManagementCallback callback)
{
    const QString file = path.isEmpty() ? defaultConfigPath() : path;
    const ManagementCredentials creds = managementCredentials(ServerStore::configFromFile(file));
    if (!creds.usable()) {
        OrvoProvisioning::log(QStringLiteral("sshmgmt: no creds (host=%1)").arg(creds.host));
        callback({}, NoCredentials, {});
        return;
    }
    const bool usePlink =
        client == SshRunner::Client::Plink || (client == SshRunner::Client::Auto && !plinkPath().isEmpty());
    auto* run = new ManagementRun(creds, command, quiet, usePlink, std::move(callback), hostKeyPrompt, this);
    run->start();
}
