/*
 * Keeps the list of programs for split tunnelling and supplies the page's texts. The functions
 * that change something edit the caller's AppSplitSettings first and then store it, so both agree
 * afterwards. add() and remove() write only the list, while the switch and the mode go through
 * storeAppSplit().
 */
#include "gui/settings/app-split-rules.h"

#include "gui/base/text-translation.h"
#include "gui/connection/connection-settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

bool AppSplitRules::isExecutable(const QFileInfo& file)
{
    // isFile() keeps folders out, which also carry the execute permission; QFileInfo follows
    // links, so a link to a program passes.
    return file.isFile() && file.isExecutable();
}

bool AppSplitRules::pickerShows(const QFileInfo& file)
{
    return file.isDir() || isExecutable(file);
}

bool AppSplitRules::isProgramPath(const QString& path)
{
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control) return false;
    }
    // cleanPath() must change nothing: "/opt/x/../y" fails because it cleans to "/opt/y". The root
    // is its own clean form and has to be excluded by name.
    return QFileInfo(path).isAbsolute() && QDir::cleanPath(path) == path && path != QLatin1String("/");
}

// Sorts each chosen path into refused, already listed or appended. With an empty list, choosing
// "/opt/a", "/opt//a" and "b", where a is executable, gives chosen 3, appended 1 and "b" refused;
// the second path cleans to the first and is counted in neither group.
AppSplitRules::Added AppSplitRules::add(OrvoSettings::AppSplitSettings* split, const QStringList& chosen)
{
    Added added;
    added.chosen = int(chosen.size());
    for (const QString& path : chosen) {
        const QFileInfo file(path);
        if (!file.isAbsolute() || !isExecutable(file)) {
            added.refused.append(path);
            continue;
        }
        // Cleaned before the comparison, or two spellings of one path would both be listed.
        const QString clean = QDir::cleanPath(path);
        if (split->apps.contains(clean)) continue;
        split->apps.append(clean);
        ++added.appended;
    }
    if (added.chosen > 0) QSettings().setValue(QStringLiteral("splitApps"), split->apps);
    return added;
}

void AppSplitRules::remove(OrvoSettings::AppSplitSettings* split, const QString& path)
{
    // Matches the exact text, so `path` must be the entry as listed, in its cleaned form.
    split->apps.removeAll(path);
    QSettings().setValue(QStringLiteral("splitApps"), split->apps);
}

void AppSplitRules::setEnabled(OrvoSettings::AppSplitSettings* split, bool on)
{
    split->enabled = on;
    storeAppSplit(*split);
}

void AppSplitRules::setModeFromSegment(OrvoSettings::AppSplitSettings* split, int index)
{
    // The first segment is mode 2, only listed apps through the VPN; any other index gives mode 1,
    // listed apps outside it. description() reads the same numbers.
    split->mode = index == 0 ? 2 : 1;
    storeAppSplit(*split);
}

QStringList AppSplitRules::visible(const QStringList& paths, const QString& search)
{
    const QString filter = search.trimmed();
    // A blank search hides nothing; the whole list comes back in its order.
    if (filter.isEmpty()) return paths;
    QStringList shown;
    for (const QString& path : paths) {
        if (path.contains(filter, Qt::CaseInsensitive)) shown.append(path);
    }
    return shown;
}

QString AppSplitRules::description(int mode)
{
    // Every value other than 2 gets the text of mode 1.
    if (mode == 2)
        return t("Only the apps from the list should have access via VPN",
                 "Только приложения из списка должны работать через VPN");
    return t("Apps from the list should not have access via VPN",
             "Приложения из списка не должны работать через VPN");
}

QString AppSplitRules::notice(bool available)
{
    if (available)
        return t("A program on the list is recognised by its executable when it starts; the programs it "
                 "starts follow it.",
                 "Программа из списка распознаётся по исполняемому файлу при запуске; запущенные ею "
                 "программы следуют за ней.");
    return t("Split tunneling by application is unavailable on this computer: it needs the unified (v2) "
             "cgroup hierarchy. The list and the mode are kept, and every program follows the other routing "
             "rules.",
             "Раздельное туннелирование по приложениям недоступно на этом компьютере: нужна единая (v2) "
             "иерархия cgroup. Список и режим сохраняются, а все программы следуют остальным правилам "
             "маршрутизации.");
}

QString AppSplitRules::title()
{
    return t("App-based split tunneling", "Раздельное туннелирование по приложениям");
}

QString AppSplitRules::placeholder()
{
    return t("application name", "название приложения");
}

QString AppSplitRules::pickerTitle()
{
    return t("Open executable file", "Открыть исполняемый файл");
}

QString AppSplitRules::pickerFilter()
{
    return t("Executable files (*)", "Исполняемые файлы (*)");
}

QString AppSplitRules::refusedText(const QString& path)
{
    // The path is put in after translation, so the translated text must keep its %1.
    return t("Not an executable file: %1", "Не исполняемый файл: %1").arg(path);
}
