#include "gui/profiles/protocol-choices.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/protocol-catalogue.h"

QList<ProtoChoice> protoChoices(const QJsonObject& profile, bool pageRows)
{
    const QString active = protocolOf(profile);
    QList<ProtoChoice> choices;
    for (const ProtocolInfo& info : protoCatalogue()) {
        if (pageRows && (info.id == QLatin1String("openvpn") || info.id == QLatin1String("ipsec"))) continue;
        ProtoChoice choice{info.id, info.title, info.description, ProtoMissing};
        if (info.id == active)
            choice.state = ProtoActive;
        else if (isProtocolInstalled(profile, info.id))
            choice.state = ProtoInstalled;
        choices << choice;
    }
    return choices;
}

QString protoSettingsTitle(const QString& id)
{
    return protoTitle(id) + QLatin1Char(' ') + t("settings", "настройки");
}

QList<ProtoSettingsRow> protoSettingsRows(const QString& id)
{
    const QString title = protoTitle(id);
    QList<ProtoSettingsRow> rows;
    if (id == QLatin1String("awg") || id == QLatin1String("wireguard"))
        rows.append({ProtoSettingsAction::ConnectionSettings,
                     title + QLatin1Char(' ') + t("connection settings", "настройки подключения"), true});
    if (id == QLatin1String("openvpn"))
        rows.append({ProtoSettingsAction::ServerSettings,
                     title + QLatin1Char(' ') + t("server settings", "настройки сервера"), true});
    if (id != QLatin1String("xray"))
        rows.append({ProtoSettingsAction::ClearProfile, t("Clear profile", "Очистить профиль")});
    // The protocol's name completes the row, so no blank dangles at its end.
    rows.append({ProtoSettingsAction::Remove, t("Remove %1", "Удалить %1").arg(title), false, true});
    return rows;
}
