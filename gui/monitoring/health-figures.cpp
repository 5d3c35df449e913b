#include "gui/monitoring/health-figures.h"

#include "gui/base/text-translation.h"
#include "gui/monitoring/health-colours.h"

namespace {

using namespace HealthColours;

void latencyTexts(int now, HealthRowFigures& f)
{
    if (now == -2) {
        f.msText = QStringLiteral("…");
        f.msCol = QLatin1String(kMuted);
    } else if (now < 0) {
        f.msText = t("offline", "офлайн");
        f.msCol = QLatin1String(kBad);
    } else {
        f.msText = QStringLiteral("%1 ms").arg(now);
        f.msCol = latencyColour(now);
    }
}

void baselineTexts(int now, int base, HealthRowFigures& f)
{
    const int thr = slowdownThreshold(base);
    const int d = now - base;
    if (base < 0) {
        f.baseText = t("measuring…", "замер…");
        f.baseCol = QLatin1String(kMuted);
    } else if (now < 0) {
        f.baseText = t("was %1 ms", "было %1 ms").arg(base);
        f.baseCol = QLatin1String(kBad);
    } else if (d > thr) {
        f.baseText = QStringLiteral("+%1 ms").arg(d);
        f.baseCol = QLatin1String(d > 2 * thr ? kBad : kPoor);
    } else if (d < -thr) {
        f.baseText = QStringLiteral("-%1 ms").arg(-d);
        f.baseCol = QLatin1String(kGood);
    } else {
        f.baseText = t("base %1 ms", "эталон %1").arg(base);
        f.baseCol = QLatin1String(kMuted);
    }
}

} // namespace

int slowdownThreshold(int baseline)
{
    return qMax(20, baseline / 4);
}

HealthRowFigures healthRowFigures(const HealthService& s, bool recording)
{
    HealthRowFigures f;
    const int now = s.lastMs;
    const int base = s.baseline;
    latencyTexts(now, f);
    if (recording) {
        baselineTexts(now, base, f);
        f.slower = base >= 0 && (now < 0 || now - base > slowdownThreshold(base));
    } else {
        f.baseText = t("direct", "напрямую");
        f.baseCol = QLatin1String(kMuted);
    }
    if (base >= 0) {
        const QString nowText = now < 0 ? t("offline", "офлайн") : QString::number(now);
        f.tooltip = t("Baseline %1 ms → now %2 ms", "Эталон %1 ms → сейчас %2 ms")
                        .arg(QString::number(base), nowText);
    }
    f.upText = QStringLiteral("%1%").arg(s.total == 0 ? 100 : s.ok * 100 / s.total);
    return f;
}

HealthPageFigures healthPageFigures(const QList<HealthService>& services, bool recording)
{
    HealthPageFigures page;
    qint64 okSum = 0, totalSum = 0;
    int slower = 0;
    bool allBased = !services.isEmpty();
    for (const HealthService& s : services) {
        okSum += s.ok;
        totalSum += s.total;
        if (s.baseline < 0) allBased = false;
        page.rows.append(healthRowFigures(s, recording));
        if (page.rows.last().slower) ++slower;
    }
    const qint64 onAir = totalSum == 0 ? 100 : okSum * 100 / totalSum;
    // Without a tunnel the probes go direct, and the line says so too.
    page.summary =
        (recording
             ? t("On air %1% — %2 services through the tunnel", "На связи %1% — сервисов через туннель: %2")
             : t("On air %1% — %2 services probed direct", "На связи %1% — сервисов, замеры напрямую: %2"))
            .arg(QString::number(onAir), QString::number(services.size()));
    if (!recording) {
        page.baseText = t("No tunnel — probes go direct", "Нет туннеля — замеры напрямую");
        page.baseColour = QLatin1String(kMuted);
    } else if (slower >= 1) {
        page.baseText = t("%1 of %2 services slower than baseline", "Медленнее эталона: %1 из %2 сервисов")
                            .arg(QString::number(slower), QString::number(services.size()));
        page.baseColour = QLatin1String(kPoor);
    } else if (allBased) {
        page.baseText = t("All services at baseline", "Все сервисы на уровне эталона");
        page.baseColour = QLatin1String(kGood);
    } else {
        page.baseText = t("Establishing baseline…", "Устанавливаем эталон…");
        page.baseColour = QLatin1String(kMuted);
    }
    return page;
}

QString healthNetLine(const QString& currentNetId, const QString& currentNetLabel)
{
    if (currentNetId.isEmpty()) return t("Network: detecting…", "Сеть: определяем…");
    return t("Network: %1", "Сеть: %1").arg(currentNetLabel);
}
