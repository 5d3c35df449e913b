/*
 * Reads and edits the geo routing switch and its list of countries, which sit under two separate
 * keys. The page draws itself from view() and sends flips to setEnabled or setCategory. The
 * reading side goes through OrvoSettings::geoCategories() while edits work on the raw list, so the
 * two can differ when nothing is stored.
 */
#include "gui/settings/geo-routing-choice.h"

#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"

#include <QSettings>

namespace {

const QString kEnabled = QStringLiteral("geoRoutingEnabled");
const QString kCategories = QStringLiteral("geoCategories");

} // namespace

GeoRoutingChoice::View GeoRoutingChoice::view()
{
    const QStringList shown = OrvoSettings::geoCategories();
    return {QSettings().value(kEnabled, false).toBool(), shown.contains(QStringLiteral("ru")),
            shown.contains(QStringLiteral("cn"))};
}

// Touches its own key only, so the chosen countries are still there when the switch is turned on
// again.
void GeoRoutingChoice::setEnabled(bool on)
{
    QSettings().setValue(kEnabled, on);
}

QStringList GeoRoutingChoice::setCategory(const QString& code, bool on)
{
    QSettings settings;
    // Starts from the raw list, not from what view() shows. With nothing stored, switching cn on
    // stores just cn, without ru. Switching the same code on twice keeps one copy and its place.
    QStringList list = settings.value(kCategories).toStringList();
    if (!on)
        list.removeAll(code);
    else if (!list.contains(code))
        list.append(code);
    settings.setValue(kCategories, list);
    return list;
}

// The codes must match the ones view() looks for; another country needs an entry here and a field
// in View.
QList<GeoRoutingChoice::Category> GeoRoutingChoice::categories()
{
    return {{QStringLiteral("ru"), t("Russia", "Россия"),
             t("geoip:ru — direct without VPN", "geoip:ru — напрямую без VPN")},
            {QStringLiteral("cn"), t("China", "Китай"),
             t("geoip:cn — direct without VPN", "geoip:cn — напрямую без VPN")}};
}

// Walks the offered list itself, so the check follows any change to it. The comparison is exact:
// "RU" is not known.
bool GeoRoutingChoice::isKnownCategory(const QString& code)
{
    for (const Category& category : categories()) {
        if (category.code == code) return true;
    }
    return false;
}

QString GeoRoutingChoice::title()
{
    return t("Geo-routing", "Геомаршрутизация");
}

QString GeoRoutingChoice::mainTitle()
{
    return t("Route local traffic directly", "Локальный трафик напрямую");
}

QString GeoRoutingChoice::mainSubtitle()
{
    return t("Selected countries bypass the VPN", "Выбранные страны идут в обход VPN");
}

QString GeoRoutingChoice::explanation()
{
    return t("Traffic to the countries below leaves through your regular connection instead of the tunnel — "
             "faster access to local services (banks, government, shopping). Everything else stays protected "
             "by the VPN. Uses the geoip database.",
             "Трафик в страны ниже идёт через обычное подключение, а не через туннель — так быстрее "
             "открываются местные сервисы (банки, госуслуги, магазины). Всё остальное по-прежнему защищено "
             "VPN. Используется база geoip.");
}
