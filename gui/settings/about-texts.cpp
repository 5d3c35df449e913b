/*
 * Supplies the About page's texts, mostly as English and Russian pairs handed to t(), plus the
 * version line and the path of the icon licence file.
 */
#include "gui/settings/about-texts.h"

#include "gui/base/text-translation.h"
#include "gui/settings/settings-texts.h"

QString AboutTexts::versionText()
{
    // Joined without a separator because kBuildDate begins with its own blank and bracket.
    return QString::fromLatin1(kAppVersion) + QString::fromLatin1(kBuildDate);
}

QString AboutTexts::title()
{
    return t("About ORVO", "Об ORVO");
}

QString AboutTexts::heading()
{
    return t("Support ORVO", "Поддержите ORVO");
}

QString AboutTexts::appeal()
{
    return t(
        "ORVO is built for your private and secure internet. Support the developers if you like it.",
        "ORVO создан для вашего приватного и безопасного интернета. Поддержите разработчиков, если он вам "
        "нравится.");
}

QString AboutTexts::contacts()
{
    return t("Contacts", "Контакты");
}

QString AboutTexts::website()
{
    return t("Website", "Сайт");
}

QString AboutTexts::visitWebsite()
{
    return t("Visit official website", "Перейти на официальный сайт");
}

QString AboutTexts::checkForUpdates()
{
    return t("Check for updates", "Проверить обновления");
}

QString AboutTexts::privacyPolicy()
{
    return t("Privacy Policy", "Политика конфиденциальности");
}

QString AboutTexts::websiteSoon()
{
    return t("The website is coming soon", "Сайт скоро появится");
}

QString AboutTexts::websiteSoonOpens()
{
    // The English is the same as in websiteSoon() but the Russian differs, so the extra "opens"
    // argument marks this as a separate translation.
    return tFor("The website is coming soon", "Сайт скоро откроется", "opens");
}

QString AboutTexts::copied()
{
    return t("Copied", "Скопировано");
}

QString AboutTexts::buildTagCopied()
{
    return t("build tag copied", "тег сборки скопирован");
}

QString AboutTexts::iconLicenceLine()
{
    // The file named here in both languages must stay the one iconLicencePath() builds.
    return t("Icons: Lucide, ISC License (LICENSES/lucide-icons.txt beside the program)",
             "Иконки: Lucide, лицензия ISC (LICENSES/lucide-icons.txt рядом с программой)");
}

QString AboutTexts::iconLicencePath(const QString& appDir)
{
    // `appDir` comes without a trailing slash, since the slash is part of the appended text.
    return appDir + QStringLiteral("/LICENSES/lucide-icons.txt");
}
