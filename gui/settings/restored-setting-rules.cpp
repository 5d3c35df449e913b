/*
 * Decides whether a value from a backup may be stored under its key, and in what form. check first
 * requires a known backup key, then picks the rule by type or by name. The readers turn JSON into
 * the QVariant to store, or return nothing to refuse it. forRestore wraps check for the restore
 * code.
 */
#include "gui/settings/restored-setting-rules.h"

#include "gui/base/settings-keys.h"
#include "gui/settings/app-split-rules.h"
#include "gui/settings/dns-exceptions.h"
#include "gui/settings/dns-settings.h"
#include "gui/settings/geo-routing-choice.h"
#include "gui/settings/language-list.h"
#include "gui/settings/site-list-rules.h"
#include "gui/settings/theme-choice.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <functional>

namespace {

using Result = std::optional<QVariant>;

// A switch: a JSON boolean, or the texts "true" and "false" the store itself
// writes for one.
Result readBool(const QJsonValue& value)
{
    if (value.isBool()) return value.toBool();
    // toString gives an empty string for a number, list or null, so those match neither text and
    // are refused.
    if (value.toString() == QLatin1String("true")) return true;
    if (value.toString() == QLatin1String("false")) return false;
    return std::nullopt;
}

// A whole number in [low, high], as a JSON number or decimal text.
Result readInt(const QJsonValue& value, int low, int high)
{
    qint64 n = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The round trip through qint64 catches fractions: 2.5 becomes 2, which differs from 2.5,
        // so it is refused, while 2.0 passes and is stored as the integer 2.
        if (d != double(qint64(d)) || d < low || d > high) return std::nullopt;
        n = qint64(d);
    } else {
        bool ok = false;
        n = value.toString().toLongLong(&ok, 10);
        if (!value.isString() || !ok) return std::nullopt;
    }
    // Needed for the text form, whose range has not been checked yet: with limits 0 and 9, "10"
    // parses well and is refused here.
    if (n < low || n > high) return std::nullopt;
    return int(n);
}

// Passes the text on unchanged once the rule accepts it; a number or boolean is refused, not
// converted.
Result readText(const QJsonValue& value, const std::function<bool(const QString&)>& accepts)
{
    if (!value.isString() || !accepts(value.toString())) return std::nullopt;
    return value.toString();
}

// A list of texts each of which `accepts`; one refused entry refuses the list.
Result readList(const QJsonValue& value, const std::function<bool(const QString&)>& accepts,
                qsizetype maxEntries = -1)
{
    // An empty array passes and gives an empty list, which is a value to store and differs from a
    // refusal. A negative maxEntries means no limit.
    if (!value.isArray()) return std::nullopt;
    const QJsonArray entries = value.toArray();
    if (maxEntries >= 0 && entries.size() > maxEntries) return std::nullopt;
    QStringList list;
    for (const QJsonValue& entry : entries) {
        if (!entry.isString() || !accepts(entry.toString())) return std::nullopt;
        list << entry.toString();
    }
    return list;
}

// As the site list stores an entry: trimmed, and routed as typed.
bool isStoredSite(const QString& text)
{
    // An entry that the check would alter is refused, not corrected, and through readList it takes
    // the whole list with it.
    const SiteListRules::Checked checked = SiteListRules::check(text);
    return checked.verdict == SiteListRules::Verdict::Ok && checked.text == text;
}

} // namespace

std::optional<QVariant> RestoredSettingRules::check(const QString& key, const QJsonValue& value,
                                                    const QString& appDir)
{
    const OrvoSettings::KeyInfo* info = OrvoSettings::findKey(key);
    if (!info || !OrvoSettings::backupKeys().contains(key)) return std::nullopt;
    // Every switch is settled here by its type, so a new Bool key among the backup keys needs no
    // line below. A key of another type does, or it ends at the final refusal.
    if (info->type == OrvoSettings::KeyType::Bool) return readBool(value);
    if (key == QLatin1String("theme")) return readText(value, ThemeChoice::isKnown);
    if (key == QLatin1String("lang"))
        return readText(value,
                        [&appDir](const QString& code) { return LanguageList::isKnownCode(code, appDir); });
    if (key == QLatin1String("clusterVariant")) return readInt(value, kMinClusterVariant, kMaxClusterVariant);
    if (key == QLatin1String("splitAppsMode") || key == QLatin1String("splitSitesMode"))
        return readInt(value, 1, 2);
    if (key == QLatin1String("dnsPrimary") || key == QLatin1String("dnsSecondary"))
        return readText(value, DnsSettings::isServerText);
    if (key == QLatin1String("killSwitchDnsExceptions"))
        return readList(value, [](const QString& text) { return DnsExceptions::isAddress(text); });
    if (key == QLatin1String("geoCategories")) return readList(value, GeoRoutingChoice::isKnownCategory);
    if (key == QLatin1String("splitApps")) return readList(value, AppSplitRules::isProgramPath);
    if (key == QLatin1String("splitSitesVpn") || key == QLatin1String("splitSitesDirect") ||
        key == QLatin1String("splitSites"))
        return readList(value, isStoredSite, SiteListRules::kMaxEntries);
    return std::nullopt; // a backup key without a rule is never stored unchecked
}

BackupRestore::SettingCheck RestoredSettingRules::forRestore()
{
    return [](const QString& key, const QJsonValue& value) {
        // The folder is looked up at each check, not when the function is made, so the application
        // object must exist by the time a restore runs.
        return check(key, value, QCoreApplication::applicationDirPath());
    };
}
