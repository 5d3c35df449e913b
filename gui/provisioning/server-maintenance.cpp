#include "gui/provisioning/server-maintenance.h"

#include "gui/base/text-translation.h"
#include "gui/provisioning/ssh-error-texts.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

const QString ServerMaintenance::kScanCommand = QStringLiteral("docker ps -a --format {{.Names}}");
// Each step must succeed before the next, so "CLEARED" means cleared; a
// container that is not there is no failure.
const QString ServerMaintenance::kClearCommand =
    QStringLiteral("{ ! docker inspect orvo-awg >/dev/null 2>&1 || docker rm -f orvo-awg >/dev/null; } && "
                   "{ ! docker inspect orvo-xray >/dev/null 2>&1 || docker rm -f orvo-xray >/dev/null; } && "
                   "rm -rf /opt/vpnbox/orvo && echo CLEARED");
const QString ServerMaintenance::kRebootCommand = QStringLiteral("reboot");
const QString ServerMaintenance::kUpgradeLaunchCommand =
    QStringLiteral("rm -f /root/orvo-upgrade.done; setsid nohup sh -c 'export "
                   "DEBIAN_FRONTEND=noninteractive; apt-get update "
                   "-qq; apt-get -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold -y "
                   "upgrade; echo $? > "
                   "/root/orvo-upgrade.done' >/root/orvo-upgrade.log 2>&1 < /dev/null & echo LAUNCHED");
const QString ServerMaintenance::kUpgradePollCommand =
    QStringLiteral("cat /root/orvo-upgrade.done 2>/dev/null || echo RUNNING");

ServerMaintenance::Question ServerMaintenance::question(Ask which)
{
    const QString proceed = t("Continue", "Продолжить");
    const QString cancel = t("Cancel", "Отменить");
    switch (which) {
    case Ask::Update:
        return {t("Do you want to update packages on the server?", "Обновить пакеты на сервере?"),
                t("The update may take several minutes. ORVO services on the server may restart briefly. The "
                  "server will not be rebooted.",
                  "Обновление может занять несколько минут. Сервисы ORVO на сервере могут кратковременно "
                  "перезапуститься. Сервер не будет перезагружен."),
                proceed, cancel};
    case Ask::Reboot:
        return {t("Do you want to reboot the server?", "Перезагрузить сервер?"),
                t("The reboot process may take approximately 30 seconds. Are you sure you wish to proceed?",
                  "Перезагрузка занимает около 30 секунд. Вы уверены, что хотите продолжить?"),
                proceed, cancel};
    case Ask::Clear:
        return {
            t("Do you want to clear server from ORVO software?",
              "Очистить сервер от протоколов и сервисов ORVO?"),
            t("All users whom you shared a connection with will no longer be able to connect to it.",
              "Все пользователи, с которыми вы делились подключением, больше не смогут к нему подключиться."),
            proceed, cancel};
    case Ask::RebootAfterUpgrade:
        break;
    }
    return {
        t("Some updates, such as a new kernel, take effect only after a reboot. Do you want to reboot the "
          "server now?",
          "Некоторые обновления, например новое ядро, вступают в силу только после перезагрузки. "
          "Перезагрузить сервер сейчас?"),
        QString(), t("Reboot", "Перезагрузить"), t("Not now", "Не сейчас")};
}

ServerMaintenance::ServerMaintenance(Exec run, std::function<bool()> connected, QObject* parent)
    : QObject(parent), exec(std::move(run)), tunnelConnected(std::move(connected))
{
}

void ServerMaintenance::unreachable()
{
    emit toast(couldNotReachText(), 5000, true, false);
}

void ServerMaintenance::scanServer()
{
    QPointer<ServerMaintenance> self(this);
    exec(kScanCommand, [self](const QString& out, bool ok) {
        if (self) self->onServerScanned(out, ok);
    });
}

void ServerMaintenance::onServerScanned(const QString& out, bool ok)
{
    if (!ok) {
        unreachable();
        return;
    }
    QStringList found;
    if (out.contains(QLatin1String("orvo-awg"))) found << QStringLiteral("OWG");
    if (out.contains(QLatin1String("orvo-xray"))) found << QStringLiteral("XRay");
    if (found.isEmpty())
        emit toast(t("No ORVO services found on the server", "Сервисы ORVO на сервере не найдены"), 4000,
                   false, false);
    else
        emit toast(t("Found services: %1", "Найдены сервисы: %1").arg(found.join(QStringLiteral(", "))), 4000,
                   false, false);
}

void ServerMaintenance::updatePackages()
{
    if (upgrading) return;
    upgrading = true;
    pollCount = 0;
    QPointer<ServerMaintenance> self(this);
    exec(kUpgradeLaunchCommand, [self](const QString&, bool ok) {
        if (self) self->onUpgradeLaunched(ok);
    });
}

void ServerMaintenance::onUpgradeLaunched(bool ok)
{
    if (!ok) {
        upgrading = false;
        unreachable();
        return;
    }
    if (!pollTimer) {
        pollTimer = new QTimer(this);
        connect(pollTimer, &QTimer::timeout, this, &ServerMaintenance::pollUpgradeOnce);
    }
    pollTimer->start(pollIntervalMs);
}

void ServerMaintenance::pollUpgradeOnce()
{
    QPointer<ServerMaintenance> self(this);
    exec(kUpgradePollCommand, [self](const QString& out, bool ok) {
        if (self) self->onUpgradePolled(out, ok);
    });
}

void ServerMaintenance::onUpgradePolled(const QString& out, bool ok)
{
    // Polls overlap when a run outlasts the interval: answers after the wait has
    // ended change nothing, so one upgrade asks about a reboot at most once.
    if (!upgrading) return;
    const QString state = out.trimmed();
    if (ok && !state.isEmpty() && state != QLatin1String("RUNNING")) {
        endUpgrade();
        emit rebootQuestion();
        return;
    }
    if (++pollCount <= pollLimit) return;
    endUpgrade();
    emit toast(t("The update is taking longer than expected", "Обновление идёт дольше обычного"), 6000, false,
               false);
}

void ServerMaintenance::endUpgrade()
{
    pollTimer->stop();
    upgrading = false;
}

void ServerMaintenance::doReboot()
{
    if (tunnelConnected && tunnelConnected()) {
        emit toast(t("Cannot reboot server during active connection",
                     "Невозможно перезагрузить сервер во время активного подключения"),
                   5000, false, false);
        return;
    }
    QPointer<ServerMaintenance> self(this);
    // The connection may drop while the server goes down: the result is not read.
    exec(kRebootCommand, [self](const QString&, bool) {
        if (self)
            emit self->toast(t("Reboot command sent", "Команда перезагрузки отправлена"), 6000, false, true);
    });
}

void ServerMaintenance::clearServer()
{
    if (tunnelConnected && tunnelConnected()) {
        emit toast(t("Cannot clear server from ORVO software during active connection",
                     "Невозможно очистить сервер во время активного подключения"),
                   5000, false, false);
        return;
    }
    QPointer<ServerMaintenance> self(this);
    exec(kClearCommand, [self](const QString& out, bool ok) {
        if (!self) return;
        if (ok && out.contains(QLatin1String("CLEARED")))
            emit self->toast(t("Server cleared", "Сервер очищен"), 4000, false, true);
        else
            self->unreachable();
    });
}
