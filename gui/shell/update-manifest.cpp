/*
 * Holds the rules of an update that need no network: reading the manifest, comparing versions,
 * accepting an address and wording the offer. The functions keep no state and report bad input
 * through empty or false results instead of errors.
 */
#include "gui/shell/update-manifest.h"

#include "gui/base/text-translation.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace {

// The platform entry of this build; the manifest's Windows entry has the same shape.
constexpr char kPlatformKey[] = "linux";

// Lets versions of different length be compared: "1.2" and "1.2.0" come out equal.
int versionPart(const QStringList& parts, qsizetype i)
{
    return i < parts.size() ? parts[i].toInt() : 0; // not a number: 0
}

} // namespace

UpdateManifest parseUpdateManifest(const QByteArray& body)
{
    const QJsonObject top = QJsonDocument::fromJson(body).object();
    const QLatin1String platform(kPlatformKey);
    // Address and digest come from the same object. If the "linux" entry lacks a digest, it stays
    // empty and is not filled from the top level.
    const QJsonObject download = top.contains(platform) ? top.value(platform).toObject() : top;
    return {top.value(QLatin1String("version")).toString(), top.value(QLatin1String("notes")).toString(),
            download.value(QLatin1String("url")).toString(),
            download.value(QLatin1String("sha256")).toString()};
}

bool isNewerVersion(const QString& offered, const QString& current)
{
    if (offered.isEmpty()) return false;
    const QStringList a = offered.split(QLatin1Char('.'));
    const QStringList b = current.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = versionPart(a, i);
        const int y = versionPart(b, i);
        // The first differing part decides. "1.10.0" against "1.9.5" gives 1 = 1, then 10 > 9, so
        // it is newer, although a text comparison would say otherwise.
        if (x != y) return x > y;
    }
    return false;
}

bool isHttpsUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString UpdateOffer::title() const
{
    return t("Update available: %1", "Доступно обновление: %1").arg(manifest.version);
}

QString UpdateOffer::text() const
{
    if (!manifest.notes.isEmpty()) return manifest.notes;
    return t("A new version of ORVO is ready to install.", "Готова к установке новая версия ORVO.");
}

QString UpdateOffer::confirmLabel()
{
    return t("Download and install", "Скачать и установить");
}

QString UpdateOffer::cancelLabel()
{
    return t("Later", "Позже");
}
