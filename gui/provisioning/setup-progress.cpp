#include "gui/provisioning/setup-progress.h"

#include "gui/base/text-translation.h"

#include <algorithm>

namespace SetupProgress {

QStringList installSteps(bool removal)
{
    if (removal)
        return {t("Checking the server", "Проверка сервера"),
                t("Removing the protocol", "Удаление протокола"), t("Done", "Готово")};
    return {t("Checking the server", "Проверка сервера"), t("Installing Docker", "Установка Docker"),
            t("Generating keys", "Генерация ключей"),
            t("Downloading and starting the tunnel", "Загрузка и запуск туннеля"), t("Done", "Готово")};
}

int stepForLine(const QString& line, bool removal)
{
    if (!line.contains(QLatin1String("[ORVO]"))) return -1;
    if (line.contains(QLatin1String("done"))) return removal ? 2 : 4;
    if (removal) return 1;
    if (line.contains(QLatin1String("installing "))) return 1;
    if (line.contains(QLatin1String("docker ready"))) return 2;
    if (line.contains(QLatin1String("building the"))) return 3;
    if (line.contains(QLatin1String("is up on"))) return 4;
    return -1;
}

double progressTarget(int step)
{
    return std::min(0.9, std::max(step, 0) * 0.25 + 0.12);
}

QString elapsedText(qint64 elapsedMs)
{
    const qint64 minutes = elapsedMs / 60000;
    const qint64 seconds = elapsedMs / 1000 - minutes * 60;
    return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
}

} // namespace SetupProgress
