/*
 * Describes the Settings menu as data, with no widgets: rows returns the entries from top to
 * bottom and title the heading. SettingsMenuPage turns them into widgets and clicks. The ids tie
 * the two together, since the page finds its badge label by "news".
 */
#include "gui/settings/settings-menu.h"

#include "gui/base/page-id.h"
#include "gui/base/text-translation.h"
#include "gui/settings/language-list.h"

using OrvoUi::PageId;
using OrvoUi::pageIndex;

namespace {

// Gives the defaults shared by the entries: a small chevron, plain tone and no gap. Rows that
// differ are adjusted by index in rows().
RowSpec menuRow(const char* id, const QString& title, const QString& subtitle, int page)
{
    RowSpec row;
    row.id = QString::fromLatin1(id);
    row.title = title;
    row.subtitle = subtitle;
    row.trailing = RowSpec::Trailing::ChevronSmall;
    row.page = page;
    return row;
}

} // namespace

QList<RowSpec> SettingsMenu::rows(const QString& languageCode)
{
    // The order matters twice: it is the order on screen, and the lines after the list address
    // entries by position. Inserting or moving a row means renumbering the indexes 1, 5 and 7.
    QList<RowSpec> rows{
        menuRow("servers", t("Servers", "Серверы"),
                t("Installed servers and protocols", "Установленные серверы и протоколы"),
                pageIndex(PageId::Servers)),
        menuRow("connection", t("Connection", "Подключение"),
                t("DNS, split tunneling, KillSwitch", "DNS, раздельное туннелирование, KillSwitch"),
                pageIndex(PageId::ConnectionHub)),
        menuRow("application", t("Application", "Приложение"),
                t("Autostart, updates, logging", "Автозапуск, обновления, логирование"),
                pageIndex(PageId::Application)),
        menuRow("backup", t("Backup", "Резервная копия"),
                t("Save and restore configuration", "Сохранение и восстановление настроек"),
                pageIndex(PageId::Backup)),
        // A blank, so that the subtitle label exists before the badge fills it.
        menuRow("news", t("News", "Новости"), QStringLiteral(" "), pageIndex(PageId::News)),
        menuRow("language", t("Language", "Язык"), QString(), pageIndex(PageId::Language)),
        menuRow("about", t("About ORVO", "Об ORVO"),
                t("Version, contacts, support", "Версия, контакты, поддержка"), pageIndex(PageId::About)),
        menuRow("close", t("Close the app", "Закрыть приложение"), QString(), -1),
    };
    // The gaps after index 1 (connection) and index 5 (language) split the eight rows into groups
    // of two, four and two.
    rows[1].gapAfter = true;
    // The language row shows the current language's name in place of the chevron. languageCode
    // affects nothing else here.
    rows[5].trailing = RowSpec::Trailing::Value;
    rows[5].value = LanguageList::displayName(languageCode);
    rows[5].gapAfter = true;
    // Index 7 is the close row, whose page of -1 makes SettingsMenuPage emit closeRequested.
    rows[7].tone = RowSpec::Tone::Destructive;
    return rows;
}

QString SettingsMenu::title()
{
    return t("Settings", "Настройки");
}
