/*
 * Holds the table of pages and answers lookups by page number. A row is found by its position
 * alone, so the order of the rows, the PageId values and kPageCount have to change together.
 * subsystemName stands apart from the table and turns an owner, such as the one in a row, into its
 * English name.
 */
#include "gui/base/page-id.h"

namespace OrvoUi {

namespace {
using S = Subsystem;
using P = PageId;
} // namespace

// Rows must stand in PageId order, because the id column is not checked against the position: with
// Dns (6) and SiteSplit (7) swapped, pageInfo(6) would return the site-split row. A new page needs
// its enum value, its row at that position and a higher kPageCount. Too many rows fail to compile,
// but too few leave a zeroed last row, whose id reads as Home and whose texts are null.
const PageInfo kPages[kPageCount] = {
    {P::Home, S::Connection, "home", "Home", "Главная"},
    {P::AddConnection, S::Profiles, "add-connection", "Add connection", "Добавить подключение"},
    {P::Log, S::Shell, "log", "Log", "Журнал"},
    {P::SettingsMenu, S::Preferences, "settings-menu", "Settings", "Настройки"},
    {P::Servers, S::Profiles, "servers", "Servers", "Серверы"},
    {P::ConnectionHub, S::Preferences, "connection-hub", "Connection", "Подключение"},
    {P::Dns, S::Preferences, "dns", "DNS servers", "DNS-серверы"},
    {P::SiteSplit, S::Preferences, "site-split", "Site split tunnelling", "Раздельное туннелирование сайтов"},
    {P::KillSwitch, S::Preferences, "kill-switch", "Kill switch", "Kill switch"},
    {P::Application, S::Preferences, "application", "Application", "Приложение"},
    {P::Backup, S::Profiles, "backup", "Backup", "Резервная копия"},
    {P::About, S::Preferences, "about", "About", "О программе"},
    {P::Plans, S::Profiles, "plans", "Service plans", "Тарифы"},
    {P::ServerSetup, S::Provisioning, "server-setup", "Server setup over SSH", "Настройка сервера по SSH"},
    {P::Language, S::Preferences, "language", "Language", "Язык"},
    {P::ServerCard, S::Provisioning, "server-card", "Server", "Сервер"},
    {P::Protocols, S::Profiles, "protocols", "Protocols", "Протоколы"},
    {P::Share, S::Provisioning, "share", "Share", "Поделиться"},
    {P::OvpnInstall, S::Provisioning, "ovpn-install", "OpenVPN install options",
     "Параметры установки OpenVPN"},
    {P::ProtocolSettings, S::Profiles, "protocol-settings", "Protocol settings", "Настройки протокола"},
    {P::AppSplit, S::Preferences, "app-split", "Application split tunnelling",
     "Раздельное туннелирование приложений"},
    {P::ShareConnection, S::Provisioning, "share-connection", "Shared connection", "Общее подключение"},
    {P::ShareFullAccess, S::Provisioning, "share-full-access", "Full access", "Полный доступ"},
    {P::KillSwitchExceptions, S::Preferences, "kill-switch-exceptions", "Kill switch DNS exceptions",
     "Исключения DNS для kill switch"},
    {P::Logging, S::Shell, "logging", "Logging", "Логирование"},
    {P::LogViewer, S::Shell, "log-viewer", "Log viewer", "Просмотр логов"},
    {P::News, S::Preferences, "news", "News", "Новости"},
    {P::NewsItem, S::Preferences, "news-item", "News item", "Новость"},
    {P::Theme, S::Preferences, "theme", "Theme", "Тема"},
    {P::ProtoClient, S::Profiles, "protocol-client", "Protocol client settings",
     "Клиентские настройки протокола"},
    {P::Subscriptions, S::Profiles, "subscriptions", "Subscriptions", "Подписки"},
    {P::Hysteria, S::Profiles, "hysteria", "Hysteria 2 server", "Сервер Hysteria 2"},
    {P::Geo, S::Preferences, "geo", "Geo routing", "Геомаршрутизация"},
    {P::Health, S::Monitoring, "health", "Service health", "Состояние сервисов"},
    {P::Networks, S::Monitoring, "networks", "Network comparison", "Сравнение сетей"},
    {P::History, S::Monitoring, "history", "Uptime history", "История работы"},
    {P::Quality, S::Monitoring, "quality", "Quality", "Качество"},
};

const PageInfo* pageInfo(int index)
{
    // Both ends are tested before the table is touched: -1 and 37 give nullptr, 36 gives the
    // Quality row. The pointer leads into static storage, so the caller must not free it.
    return index >= 0 && index < kPageCount ? &kPages[index] : nullptr;
}

const char* subsystemName(Subsystem owner)
{
    // Without a default label, compilers that warn about unhandled enumerators can point out a
    // Subsystem value added without a name.
    switch (owner) {
    case S::Shell:
        return "Client shell";
    case S::Profiles:
        return "Server profiles";
    case S::Connection:
        return "Connection control";
    case S::Provisioning:
        return "Server provisioning and sharing";
    case S::Preferences:
        return "Routing and preferences";
    case S::Monitoring:
        return "Health monitoring";
    }
    // Reached only by a number cast to Subsystem that has no enumerator, such as 5; the result is
    // empty text, not null.
    return "";
}

} // namespace OrvoUi
