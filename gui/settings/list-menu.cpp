/*
 * Builds the two menu cards as plain values, each call making a new ListMenu whose texts, row
 * heights and actions the page then reads.
 */
#include "gui/settings/list-menu.h"

#include "gui/base/text-translation.h"

using Action = ListMenuItem::Action;

ListMenu ListMenu::sites()
{
    ListMenu menu;
    // Not computed from the rows: they take 72 + 3 * 48 = 216, which leaves 14. Adding a row means
    // raising this number too.
    menu.height = 230;
    menu.items = {
        {t("Add imported sites to existing ones", "Добавить импортированные сайты к существующим"), 72, false,
         Action::ImportAdd},
        {t("Replace site list", "Заменить список сайтов"), 48, false, Action::ImportReplace},
        {t("Save site list", "Сохранить список сайтов"), 48, false, Action::Export},
        {t("Clear site list", "Очистить список сайтов"), 48, true, Action::Clear},
    };
    return menu;
}

ListMenu ListMenu::dnsExceptions()
{
    ListMenu menu;
    // Here the rows take 72 + 2 * 48 = 168, which leaves 8.
    menu.height = 176;
    menu.items = {
        {t("Add imported addresses to existing ones", "Добавить импортированные адреса к существующим"), 72,
         false, Action::ImportAdd},
        {t("Replace address list", "Заменить список адресов"), 48, false, Action::ImportReplace},
        {t("Save address list", "Сохранить список адресов"), 48, false, Action::Export},
    };
    return menu;
}
