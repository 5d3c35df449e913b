#include "gui/shell/log-sizes.h"

#include "gui/base/text-translation.h"

#include <QFile>
#include <QLocale>

#include <cmath>

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = 1024 * 1024;

QString sizeLine(const QString& prefix, qint64 bytes)
{
    return prefix + QStringLiteral(" \u00B7 ") + formattedSize(bytes);
}

} // namespace

QString formattedSize(qint64 bytes)
{
    const QLocale locale(uiRussian ? QLocale::Russian : QLocale::English);
    if (bytes < kKiB) return t("%1 B", "%1 Б").arg(locale.toString(bytes));
    if (bytes < kMiB) {
        const auto kib = static_cast<qint64>(std::round(static_cast<double>(bytes) / kKiB));
        return t("%1 KB", "%1 КБ").arg(locale.toString(kib));
    }
    return t("%1 MB", "%1 МБ").arg(locale.toString(static_cast<double>(bytes) / kMiB, 'f', 1));
}

qint64 logFileSize(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.size() : 0;
}

QString tunnelSizeLine(qint64 bytes)
{
    return sizeLine(t("Connection events", "События подключения"), bytes);
}

QString appSizeLine(qint64 bytes)
{
    return sizeLine(t("App events", "События приложения"), bytes);
}
