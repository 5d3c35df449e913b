/*
 * Builds the rows of the Application page and carries out its switches and the full reset. rows()
 * reads the current settings anew on each call, and onSwitch() stores a change and tells the page
 * how the "Start minimized" row must look. Autostart, restart, toast and the other outside effects
 * go through the callbacks in Ports and ResetPorts, each tested before use, so a caller may leave
 * some unset.
 */
#include "gui/settings/application-prefs.h"

#include "gui/base/page-id.h"
#include "gui/base/process-state.h"
#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/server-store.h"
#include "gui/settings/language-list.h"
#include "gui/settings/split-status.h"

#include <QFile>
#include <QSettings>

using OrvoUi::PageId;
using OrvoUi::pageIndex;

namespace {

RowSpec switchRow(const char* key, const QString& title, const QString& subtitle, bool checked)
{
    RowSpec row;
    // The row id doubles as the settings key, so the key given here is the one the switch's value
    // belongs to.
    row.id = row.settingKey = QString::fromLatin1(key);
    row.title = title;
    row.subtitle = subtitle;
    row.trailing = RowSpec::Trailing::Switch;
    row.checked = checked;
    return row;
}

// `fallback` is what the page shows until the key is first written, for example on for
// "notifyState" and off for "autoLaunch".
bool stored(const char* key, bool fallback)
{
    return QSettings().value(QString::fromLatin1(key), fallback).toBool();
}

QList<RowSpec> switchRows()
{
    QList<RowSpec> rows{
        switchRow("simpleMode", t("Simple mode", "Простой режим"),
                  t("One-tap connection; advanced settings are hidden",
                    "Подключение в одно касание; расширенные настройки скрыты"),
                  OrvoUi::simpleModeOn()),
        switchRow("autoLaunch", t("Autostart", "Автозапуск"),
                  t("Start the app at device boot", "Запускать приложение при входе в систему"),
                  stored("autoLaunch", false)),
        switchRow("autoConnect", t("Auto-connect", "Автоподключение"),
                  t("Connect to VPN on app start", "Подключаться к VPN при запуске приложения"),
                  stored("autoConnect", false)),
        switchRow("startMinimized", t("Start minimized", "Запускать свёрнутым"),
                  t("Starts the app minimized (to tray)", "Запускает приложение свёрнутым (в трей)"),
                  stored("startMinimized", false)),
        switchRow("updateCheck", t("Check for updates automatically", "Проверять обновления автоматически"),
                  t("Checks for a new app version at startup", "Проверяет новую версию при запуске"),
                  stored("updateCheck", false)),
        switchRow("notifyState", t("State notifications", "Уведомления о состоянии"),
                  t("Show VPN state in the tray", "Показывать состояние VPN в трее"),
                  stored("notifyState", true)),
    };
    // Works by position: row 3 is "startMinimized" and row 1 is "autoLaunch". Inserting or
    // reordering rows above means changing these indices too.
    rows[3].enabled = rows[1].checked;
    rows[3].gapAfter = true;
    return rows;
}

RowSpec linkRow(const char* id, const QString& title, RowSpec::Trailing trailing, int page)
{
    RowSpec row;
    row.id = QString::fromLatin1(id);
    row.title = title;
    row.trailing = trailing;
    row.page = page;
    return row;
}

} // namespace

QList<RowSpec> ApplicationPrefs::rows(const QString& languageCode)
{
    QList<RowSpec> rows = switchRows();
    RowSpec language =
        linkRow("language", t("Language", "Язык"), RowSpec::Trailing::Value, pageIndex(PageId::Language));
    language.value = LanguageList::displayName(languageCode);
    RowSpec theme = linkRow("theme", t("Theme", "Тема"), RowSpec::Trailing::Value, pageIndex(PageId::Theme));
    theme.value = themeDisplayName();
    // The "Logging" row shows the stored state as its subtitle, whereas language and theme show
    // theirs as a value at the end of the row.
    RowSpec logging = linkRow("logging", t("Logging", "Логирование"), RowSpec::Trailing::Chevron,
                              pageIndex(PageId::Logging));
    logging.subtitle = SplitStatus::enabledText(stored("loggingEnabled", false));
    logging.tone = RowSpec::Tone::Bright;
    // Page -1 where the other links have a page index: this row leads to no page and is recognised
    // by its id.
    RowSpec reset = linkRow(
        "reset", t("Reset settings and delete all app data", "Сбросить настройки и удалить все данные"),
        RowSpec::Trailing::Chevron, -1);
    reset.tone = RowSpec::Tone::Warning;
    return rows << language << theme << logging << reset;
}

// Applies one switch and returns what the page must adjust. Turning "autoLaunch" on calls the
// autostart port, stores true and returns startMinimizedEnabled true, so the dependent row can be
// enabled.
ApplicationPrefs::Switched ApplicationPrefs::onSwitch(const QString& key, bool on, const Ports& ports)
{
    Switched switched;
    QSettings settings;
    switched.startMinimizedEnabled = settings.value(QStringLiteral("autoLaunch"), false).toBool();
    // "Start minimized" depends on autostart. While that is off nothing is stored, and `revert` is
    // set only for a switch turned on, since one turned off already shows the right state.
    if (key == QLatin1String("startMinimized") && !switched.startMinimizedEnabled) {
        switched.revert = on;
        return switched;
    }
    if (key == QLatin1String("autoLaunch")) {
        if (ports.setAutostart) ports.setAutostart(on);
        // The value read above is the old one and the new one is stored only below, so the result
        // is set by hand.
        switched.startMinimizedEnabled = on;
    }
    settings.setValue(key, on);
    if (key == QLatin1String("simpleMode")) {
        // Written out before the restart, because the new process reads the mode from the store.
        settings.sync();
        if (ports.restart) ports.restart(SuccessorRestart::arguments(ports.elevated), 0);
    }
    return switched;
}

// Resets in a fixed order: the tunnel is told to stop, the server file is removed, the settings
// are cleared, and only then do the toast and the restart follow. `store` and `settings` must not
// be null.
void ApplicationPrefs::resetAll(ServerStore* store, QSettings* settings, const ResetPorts& ports)
{
    if (ports.bootLog) ports.bootLog(QStringLiteral("ipc send: deactivate (reset)"));
    if (ports.deactivate) ports.deactivate();
    // Only the current server file goes; the others stay on disk, unlisted.
    if (!store->currentPath().isEmpty()) QFile::remove(store->currentPath());
    settings->clear();
    // Forces the cleared state to disk before the restart, so the successor does not load the old
    // values.
    settings->sync();
    if (ports.toast) ports.toast(resetDoneText(), kToastMs);
    // The delay leaves the toast some time on screen before the program quits.
    if (ports.restart) ports.restart(SuccessorRestart::resetArguments(), SuccessorRestart::kResetQuitDelayMs);
}

QString ApplicationPrefs::title()
{
    return t("Application", "Приложение");
}

QString ApplicationPrefs::resetQuestion()
{
    return t("Reset all ORVO settings and delete the server config? The tunnel will be disconnected.",
             "Сбросить все настройки ORVO и удалить конфиг сервера? Туннель будет отключён.");
}

QString ApplicationPrefs::resetDoneText()
{
    return t("Settings reset. Restarting ORVO…", "Настройки сброшены. Перезапуск ORVO…");
}
