// Server profiles' protocols of the current server: the switch, the
// protocol page and sheet, the protocol settings page and the client
// settings page.
#include "gui/profiles/profiles-section.h"

#include "gui/base/interface-state.h"
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/client-settings.h"
#include "gui/profiles/pages/proto-client-page.h"
#include "gui/profiles/pages/protocol-page.h"
#include "gui/profiles/pages/protocol-settings-page.h"
#include "gui/profiles/pages/protocol-sheet.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-choices.h"
#include "gui/widgets/bottom-sheets.h"

#include <QFrame>

using P = OrvoUi::PageId;

namespace {

constexpr int kErrorToastMs = 4500;

} // namespace

// ---- protocols --------------------------------------------------------------------------

bool ProfilesSection::isProtocolInstalled(const QJsonObject& profile, const QString& id) const
{
    return ::isProtocolInstalled(profile, id);
}

bool ProfilesSection::protoUsable(const QString& id)
{
    return serverStore().protoUsable(id);
}

QString ProfilesSection::activeProtocolLabel()
{
    return serverStore().activeProtocolLabel(OrvoUi::simpleModeOn());
}

void ProfilesSection::switchProtocol(const QString& id)
{
    if (context.state->tunnelConnected()) {
        showToast(t("Cannot change the protocol while a tunnel is connected.",
                    "Невозможно изменить протокол во время активного соединения"),
                  kErrorToastMs, true);
        return;
    }
    const ServerStore::SwitchResult result = ports.servers->switchProtocol(id);
    switch (result) {
    case ServerStore::SwitchResult::StaleMarker:
        bootLog(QStringLiteral("proto: %1 marker stale, no plane snapshot — reinstall prompt").arg(id));
        [[fallthrough]];
    case ServerStore::SwitchResult::NeedsInstall:
        ports.triggerProtocolInstall(id);
        return;
    case ServerStore::SwitchResult::AlreadyActive:
        context.sheets->closeProtoSheet();
        return;
    case ServerStore::SwitchResult::WriteFailed:
        showToast(t("Could not write the config file.", "Не удалось записать файл конфигурации."),
                  kErrorToastMs, true);
        return;
    case ServerStore::SwitchResult::Switched:
        break;
    }
    bootLog(QStringLiteral("proto: active -> %1").arg(id));
    refreshProtocolPage();
    ports.showHomeProtocol(protoTitle(id));
}

void ProfilesSection::clearProtoProfile(const QString& id)
{
    ports.servers->clearProtoProfile(id);
    refreshProtocolPage();
}

void ProfilesSection::sweepProtocol(const QString& id)
{
    ports.servers->sweepProtocol(id);
    refreshProtocolPage();
    ports.showHomeProtocol(activeProtocolLabel());
}

QWidget* ProfilesSection::buildProtocolPage()
{
    auto* page = new ProtocolPage(*context.toolkit);
    protocolPage = page;
    connect(page, &ProtocolPage::protocolPicked, this, &ProfilesSection::switchProtocol);
    refreshProtocolPage();
    return page;
}

void ProfilesSection::refreshProtocolPage()
{
    if (!protocolPage) return;
    protocolPage->setChoices(protoChoices(configFromFile(serverConfigPath()), true));
}

void ProfilesSection::openProtoSheet()
{
    openProtocolSheet(*context.sheets, protoChoices(configFromFile(serverConfigPath()), false),
                      [this](const ProtoChoice& choice) {
                          switchProtocol(choice.id);
                          if (choice.state == ProtoInstalled && context.sheets->protoOverlay)
                              context.sheets->closeProtoSheet();
                      });
}

// ---- protocol settings ----------------------------------------------------------------------

QWidget* ProfilesSection::buildProtoSettingsPage()
{
    auto* page = new ProtocolSettingsPage(*context.toolkit);
    protoSettingsPage = page;
    connect(page, &ProtocolSettingsPage::rowPicked, this,
            [this](ProtoSettingsAction action, const QString& id, const QString& title) {
                switch (action) {
                case ProtoSettingsAction::ConnectionSettings:
                    return context.showPage(P::ProtoClient, true);
                case ProtoSettingsAction::ServerSettings:
                    return ports.openOvpnInstallPage();
                case ProtoSettingsAction::ClearProfile:
                    return confirmClearProfile(id, title);
                case ProtoSettingsAction::Remove:
                    return confirmRemoveProtocol(id, title);
                }
            });
    return page;
}

void ProfilesSection::refreshProtoSettingsPage()
{
    if (!protoSettingsPage) return;
    bootLog(QStringLiteral("PROTOSettingsPage-LAYOUT-v34b"));
    protoSettingsPage->fill(protoSettingsId);
}

void ProfilesSection::confirmClearProfile(const QString& id, const QString& title)
{
    if (context.state->tunnelConnected() && protocolOf(configFromFile(serverConfigPath())) == id) {
        showToast(t("Unable to clear the profile while there is an active connection",
                    "Невозможно очистить профиль, пока есть активное подключение"),
                  kErrorToastMs, true);
        return;
    }
    openQuestionSheet(t("Clear %1 profile?", "Очистить %1 профиль?").arg(title),
                      t("The connection configuration will be deleted for this device only",
                        "Конфигурация подключения будет удалена только для этого устройства"),
                      t("Continue", "Продолжить"), t("Cancel", "Отменить"),
                      [this, id, title] { clearProfileConfirmed(id, title); });
}

void ProfilesSection::clearProfileConfirmed(const QString& id, const QString& title)
{
    clearProtoProfile(id);
    showToast(t("%1 cached profile cleared", "%1 закэшированный профиль очищен").arg(title), kErrorToastMs);
}

void ProfilesSection::confirmRemoveProtocol(const QString& id, const QString& title)
{
    if (context.state->tunnelConnected() && protocolOf(configFromFile(serverConfigPath())) == id) {
        showToast(t("Cannot remove the active protocol", "Нельзя удалить активный протокол"), kErrorToastMs,
                  true);
        return;
    }
    openQuestionSheet(
        t("Remove %1 from the server?", "Удалить %1 с сервера?").arg(title),
        t("Everyone you shared the configuration of your VPN with will no longer be able to connect "
          "to it",
          "Все пользователи, с которыми вы поделились конфигурацией вашего VPN, больше не смогут к "
          "нему подключаться"),
        t("Continue", "Продолжить"), t("Cancel", "Отменить"), [this, id] { removeProtocolConfirmed(id); });
}

// The set-up page takes the removal: it fills itself from the server file and
// starts when the SSH details are complete.
void ProfilesSection::removeProtocolConfirmed(const QString& id)
{
    ports.requestProtocolRemoval(id);
    ports.triggerProtocolInstall(id);
}

// ---- client settings -----------------------------------------------------------------------

QWidget* ProfilesSection::buildProtoClientPage()
{
    auto* page = new ProtoClientPage(*context.toolkit);
    protoClientPage = page;
    connect(page, &ProtoClientPage::saveRequested, this, &ProfilesSection::saveProtoClient);
    return page;
}

void ProfilesSection::fillProtoClientFields()
{
    if (!protoClientPage) return;
    const QJsonObject profile = configFromFile(serverConfigPath());
    protoClientPage->fill(clientSettingsView(profile, clientSettingsPlane(profile, protoSettingsId)));
}

void ProfilesSection::saveProtoClient()
{
    if (!protoClientPage) return;
    bootLog(QStringLiteral("protoClient: save enter"));
    storeClientSettings(protoClientPage->values(), protoSettingsId);
}

bool ProfilesSection::storeClientSettings(const QList<QPair<QString, QString>>& values,
                                          const QString& openedFor)
{
    const QString path = serverConfigPath();
    QJsonObject profile = configFromFile(path);
    const QString plane = clientSettingsPlane(profile, openedFor);
    switch (applyClientSettings(profile, values, plane)) {
    case ClientSettingsError::Mtu:
        showToast(t("MTU must be 576-1500", "MTU должен быть 576-1500"), 4000, true);
        return false;
    case ClientSettingsError::Keepalive:
        showToast(t("Keepalive must be 0-180", "Keepalive должен быть 0-180"), 4000, true);
        return false;
    case ClientSettingsError::None:
        break;
    }
    QString error;
    if (path.isEmpty())
        error = t("no server is selected", "сервер не выбран");
    else if (configFromFile(path).isEmpty())
        error = t("the server file cannot be read", "файл сервера не читается");
    if (error.isEmpty() && ServerStore::writeProfileTo(path, profile, &error)) {
        bootLog(QStringLiteral("protoClient: config written"));
        showToast(t("Saved. Applies on next connect", "Сохранено. Применится при следующем подключении"),
                  4000);
        return true;
    }
    showToast(t("Cannot write config", "Нельзя записать конфиг") + QStringLiteral(": ") + error, 4000, true);
    return false;
}
