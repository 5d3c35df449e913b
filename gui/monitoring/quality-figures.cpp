#include "gui/monitoring/quality-figures.h"

#include "gui/base/text-translation.h"
#include "gui/monitoring/health-colours.h"

namespace {

using namespace HealthColours;

struct WindowSums
{
    qint64 ok = 0, total = 0, drops = 0;
    qint64 daySum[7] = {};
    qint64 dayCount[7] = {};
};

WindowSums windowSums(const QualityInputs& in, const HealthWindow& w)
{
    WindowSums sums;
    for (const HealthService& s : in.services) {
        const ServiceHistory h = in.history.value(s.host);
        for (const ServiceDay& d : h.days) {
            if (d.day >= w.fromDay) {
                sums.ok += d.ok;
                sums.total += d.total;
            }
            for (int k = 0; k < 7; ++k) {
                if (d.day != w.days[k].toString(QStringLiteral("yyyy-MM-dd"))) continue;
                sums.daySum[k] += d.msSum;
                sums.dayCount[k] += d.msCount;
            }
        }
        for (const ServiceDrop& d : h.drops) {
            if (d.start >= w.fromSecs) ++sums.drops;
        }
    }
    return sums;
}

void heroTexts(const WindowSums& sums, QualityFigures& f)
{
    if (sums.total < 1) {
        f.hero = t("No history yet", "Истории пока нет");
        f.heroColour = QLatin1String(kMuted);
        return;
    }
    const double pct = double(sums.ok) * 100.0 / double(sums.total);
    // QString::number never uses a locale: a point in every language.
    f.hero = t("On air %1%", "На связи %1%").arg(QString::number(pct, 'f', 1));
    if (pct >= 99)
        f.heroColour = QLatin1String(kGood);
    else if (pct >= 95)
        f.heroColour = QLatin1String(kFair);
    else
        f.heroColour = QLatin1String(pct >= 80 ? kPoor : kBad);
}

void serverTexts(const QualityInputs& in, QualityFigures& f)
{
    f.serverText = QStringLiteral("%1 · %2").arg(
        in.protocolLabel, in.latencyHost.isEmpty() ? in.serverDisplayName : in.latencyHost);
    const int l = in.serverLatency;
    if (l == -2) {
        f.serverMs = QStringLiteral("…");
        f.serverMsColour = QLatin1String(kMuted);
    } else if (l >= 0) {
        f.serverMs = QStringLiteral("%1 ms").arg(l);
        f.serverMsColour = latencyColour(l);
    } else {
        f.serverMs = t("offline", "офлайн");
        f.serverMsColour = QLatin1String(kBad);
    }
}

// lastMs, or today's truncated mean from the history when not probed in this run.
int tileValue(const HealthService& s, const QMap<QString, ServiceHistory>& history, const QString& today)
{
    if (s.lastMs != -2) return s.lastMs;
    for (const ServiceDay& d : history.value(s.host).days) {
        if (d.day == today && d.msCount > 0) return int(d.msSum / d.msCount);
    }
    return -2;
}

QualityTile tile(const HealthService& s, int v)
{
    if (v == -2) return {s.label, QStringLiteral("—"), QLatin1String(kMuted)};
    if (v < 0) return {s.label, t("off", "офф"), QLatin1String(kBad)};
    return {s.label, QString::number(v), latencyColour(v)};
}

} // namespace

QualityFigures qualityFigures(const QualityInputs& in, const QDateTime& now)
{
    const HealthWindow w = healthWindow(now);
    const WindowSums sums = windowSums(in, w);
    QualityFigures f;
    heroTexts(sums, f);
    if (in.networkCount == 1)
        f.sub = t("7 days · %1 drops · 1 network", "7 дней · дропов: %1 · сетей: 1").arg(sums.drops);
    else
        f.sub = t("7 days · %1 drops · %2 networks", "7 дней · дропов: %1 · сетей: %2")
                    .arg(QString::number(sums.drops), QString::number(in.networkCount));
    serverTexts(in, f);
    const QString today = w.days.last().toString(QStringLiteral("yyyy-MM-dd"));
    for (const HealthService& s : in.services)
        f.tiles.append(tile(s, tileValue(s, in.history, today)));
    for (int k = 0; k < 7; ++k)
        f.trend.append({w.days[k].toString(QStringLiteral("dd")),
                        sums.dayCount[k] >= 1 ? int(sums.daySum[k] / sums.dayCount[k]) : -1});
    return f;
}
