/*
 * Builds the texts that report split tunneling. Nothing is cached here: anyOn() combines the
 * caller's application switch with two stored settings, statusText() turns that one answer into
 * the status line, and sheet() states sites and applications separately through enabledText().
 */
#include "gui/settings/split-status.h"

#include "gui/base/text-translation.h"
#include "gui/settings/app-split-rules.h"
#include "gui/settings/site-split-store.h"

#include <QSettings>

bool SplitStatus::anyOn(bool appSplitEnabled)
{
    QSettings settings;
    // A key that was never stored counts as off. Geo routing alone is enough for true: with both
    // split switches off and geoRoutingEnabled on, statusText() says "on" although no row of the
    // sheet covers geo routing.
    return appSplitEnabled || settings.value(QStringLiteral("splitSitesEnabled"), false).toBool() ||
           settings.value(QStringLiteral("geoRoutingEnabled"), false).toBool();
}

QString SplitStatus::statusText(bool appSplitEnabled)
{
    const QString state = anyOn(appSplitEnabled) ? t("on", "включено") : t("off", "выключено");
    return t("Split tunneling ", "Раздельное туннелирование ") + state;
}

SplitStatus::Sheet SplitStatus::sheet(bool appSplitEnabled)
{
    Sheet s;
    s.title = t("Split tunneling", "Раздельное туннелирование");
    s.explanation =
        t("Allows you to connect to some sites or applications through a VPN connection and bypass "
          "others",
          "Позволяет подключаться к одним сайтам или приложениям через VPN, а к другим — "
          "в обход него");
    s.sitesTitle = SiteSplitStore::title();
    s.sitesSubtitle = enabledText(SiteSplitStore::enabled());
    s.appsTitle = AppSplitRules::title();
    s.appsSubtitle = enabledText(appSplitEnabled);
    return s;
}

QString SplitStatus::enabledText(bool on)
{
    return on ? t("Enabled", "Включено") : t("Disabled", "Отключено");
}

QString SplitStatus::lockedText()
{
    return t("Cannot change split tunneling settings during active connection",
             "Невозможно изменить настройки раздельного туннелирования во время активного соединения");
}
