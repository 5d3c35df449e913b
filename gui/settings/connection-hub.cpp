/*
 * Builds the connection page's list of rows from the stored settings and answers a flip of one of
 * its switches. Switch rows read their state from the store, while page rows carry a target page
 * instead of a setting. A flip goes to onSwitch, which writes the store first and then hands back
 * the texts the page has to show or replace. Nothing is cached between calls, so a list built
 * earlier keeps the values it was built with.
 */
#include "gui/settings/connection-hub.h"

#include "gui/base/page-id.h"
#include "gui/base/text-translation.h"
#include "gui/connection/profile-merge.h"

#include <QSettings>

using OrvoUi::PageId;
using OrvoUi::pageIndex;

namespace {

// The id doubles as the settings key, so renaming a row here also loses the value stored under the
// old name. `fallback` counts only while the key has never been written: a stored false stays
// false even where the fallback is true, as for dnsOverrideEnabled.
RowSpec switchRow(const char* id, const QString& title, const QString& subtitle, bool fallback)
{
    RowSpec row;
    row.id = row.settingKey = QString::fromLatin1(id);
    row.title = title;
    row.subtitle = subtitle;
    row.trailing = RowSpec::Trailing::Switch;
    row.tone = RowSpec::Tone::Bright;
    row.checked = QSettings().value(row.settingKey, fallback).toBool();
    return row;
}

// Leaves settingKey and checked at their defaults, because a page row holds no value of its own.
// splitLock is off unless asked for; the two split tunneling rows below ask for it.
RowSpec pageRow(const char* id, const QString& title, const QString& subtitle, PageId page,
                bool splitLock = false)
{
    RowSpec row;
    row.id = QString::fromLatin1(id);
    row.title = title;
    row.subtitle = subtitle;
    row.trailing = RowSpec::Trailing::Chevron;
    row.tone = RowSpec::Tone::Bright;
    row.page = pageIndex(page);
    row.splitLock = splitLock;
    return row;
}

QList<RowSpec> advancedRows(int socksPort)
{
    // The subtitle depends on the state that switchRow reads, so the row is built with an empty
    // one and completed from `checked`. This keeps the key's fallback in one place.
    RowSpec failover =
        switchRow("failoverEnabled", t("Smart failover", "Умное переключение"), QString(), false);
    failover.subtitle = ConnectionHub::failoverDescription(failover.checked);
    return {
        failover,
        switchRow("fragmentEnabled", t("TLS fragmentation", "Фрагментация TLS"),
                  t("Split the TLS handshake to bypass DPI blocking",
                    "Делит TLS-рукопожатие, чтобы обойти блокировки DPI"),
                  false),
        switchRow("proxyOnly", t("Proxy-only mode", "Только прокси"),
                  ConnectionHub::proxyOnlySubtitle(socksPort), false),
        pageRow("dns", t("DNS servers", "DNS-серверы"),
                t("When ORVO DNS is not used", "Когда DNS ORVO не используется"), PageId::Dns),
        pageRow("siteSplit", t("Site-based split tunneling", "Раздельное туннелирование по сайтам"),
                t("Allows you to select which sites you want to access through the VPN",
                  "Позволяет выбрать, какие сайты открывать через VPN"),
                PageId::SiteSplit, true),
        pageRow("geo", t("Geo-routing", "Геомаршрутизация"),
                t("Local traffic of selected countries goes direct, the rest through the VPN",
                  "Местный трафик выбранных стран идёт напрямую, остальной — через VPN"),
                PageId::Geo),
        pageRow("health", t("Service health", "Доступность сервисов"),
                t("Latency and uptime of foreign services through the tunnel",
                  "Задержка и доступность зарубежных сервисов через туннель"),
                PageId::Health),
        pageRow("appSplit", t("App-based split tunneling", "Раздельное туннелирование по приложениям"),
                t("Allows you to use the VPN only for certain Apps",
                  "Позволяет использовать VPN только для некоторых приложений"),
                PageId::AppSplit, true),
    };
}

} // namespace

QList<RowSpec> ConnectionHub::rows(bool simpleMode, int socksPort)
{
    QList<RowSpec> rows{
        switchRow("dnsOverrideEnabled", t("Use ORVO DNS", "Использовать DNS ORVO"),
                  t("If DNS servers are set in the settings", "Если DNS-серверы заданы в настройках"), true)};
    // Simple mode gives 2 rows, full mode 1 + 8 + 1 = 10. Leaving the advanced rows out does not
    // reset them: a stored proxyOnly keeps its value while its row is hidden.
    if (!simpleMode) rows += advancedRows(socksPort);
    // The same word in every language.
    rows.append(pageRow("killSwitch", QStringLiteral("KillSwitch"),
                        t("Blocks internet access without VPN", "Блокирует доступ в интернет без VPN"),
                        PageId::KillSwitch));
    return rows;
}

// The flip is stored whether or not a tunnel is up. Turning proxyOnly on under a running tunnel
// stores true and returns the toast with an empty subtitle; failoverEnabled returns a subtitle and
// no toast; dnsOverrideEnabled returns neither.
ConnectionHub::Switched ConnectionHub::onSwitch(const QString& key, bool on, bool tunnelUp)
{
    QSettings().setValue(key, on);
    Switched switched;
    if (key == QLatin1String("failoverEnabled")) switched.subtitle = failoverDescription(on);
    const bool nextTime = key == QLatin1String("fragmentEnabled") || key == QLatin1String("proxyOnly");
    if (nextTime && tunnelUp) switched.toast = nextConnectionText();
    return switched;
}

int ConnectionHub::lastSocksPort(const QJsonObject& currentProfile)
{
    const QJsonValue stored = currentProfile.value(QLatin1String("xraySocksPort"));
    // Only a JSON number counts, so the string "1080" gives 0, and toInt() also gives 0 for a
    // number with a fraction. Such values fail the range test below, as 65536 does, and the
    // default port is returned.
    const int port = stored.isDouble() ? stored.toInt() : 0;
    return port >= 1 && port <= 65535 ? port : kDefaultSocksPort;
}

QString ConnectionHub::failoverDescription(bool on)
{
    return on ? t("On failure, automatically switch to another server",
                  "При сбое автоматически переключаться на другой сервер")
              : t("Stay on this server — no automatic switching",
                  "Оставаться на этом сервере — без автопереключения");
}

// Both translations must keep the %1 mark, since the port is put in after the text is chosen.
QString ConnectionHub::proxyOnlySubtitle(int port)
{
    return t("Local SOCKS proxy without a system tunnel (apps use 127.0.0.1:%1)",
             "Локальный SOCKS-прокси без системного туннеля (приложения используют 127.0.0.1:%1)")
        .arg(port);
}

QString ConnectionHub::nextConnectionText()
{
    return t("Applies on the next connection", "Применится при следующем подключении");
}

QString ConnectionHub::title()
{
    return t("Connection", "Подключение");
}
