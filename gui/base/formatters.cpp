/*
 * Turns byte and second counts into display text; the two byte formatters scale by 1024 separately
 * and round by different rules, so one amount can read differently in each.
 */
#include "gui/base/formatters.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-palette.h"

QString formatBytes(double bytes)
{
    constexpr double kKiB = 1024.0;
    if (bytes < kKiB) return QStringLiteral("%1 B").arg(qint64(bytes));
    static const struct
    {
        double limit;
        const char* unit;
        int decimals;
    } steps[] = {{kKiB * kKiB, "KB", 1},
                 {kKiB * kKiB * kKiB, "MB", 1},
                 {1099511627776.0, "GB", 2},
                 {1125899906842624.0, "TB", 2}};
    // The divisor trails one step behind the limits, so an amount is divided by the lower bound of
    // its own step: 1536 is under 1048576 and gives 1536 / 1024, "1.5 KB".
    double divisor = kKiB;
    for (const auto& step : steps) {
        if (bytes < step.limit)
            return QStringLiteral("%1 %2")
                .arg(bytes / divisor, 0, 'f', step.decimals)
                .arg(QLatin1String(step.unit));
        divisor = step.limit;
    }
    return QStringLiteral("%1 PB").arg(bytes / divisor, 0, 'f', 2);
}

QString formatBytesRich(double bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    double value = bytes;
    int divisions = 0;
    while (value >= 1024 && divisions < 5) {
        value /= 1024;
        ++divisions;
    }
    // Decimals shrink as the number grows: 1536 shows 1.50, 15360 shows 15.0, 512000 shows 500,
    // and undivided bytes show none.
    int decimals = 2;
    if (divisions == 0 || value >= 100)
        decimals = 0;
    else if (value >= 10)
        decimals = 1;
    return QStringLiteral("<span style=\"font-size:22px;font-weight:600;\">%1</span>"
                          "<span style=\"font-size:10px;font-weight:600;color:%2;\"> %3</span>")
        .arg(QString::number(value, 'f', decimals), QLatin1String(activePalette->textTertiary),
             QLatin1String(units[divisions]));
}

QString durationText(qint64 seconds)
{
    // 119 stays "119 s", while 120 becomes "2 m 0 s".
    if (seconds < 120) return t("%1 s", "%1 с").arg(seconds);
    return t("%1 m %2 s", "%1 мин %2 с").arg(seconds / 60).arg(seconds % 60);
}
