/*
 * Loads and saves the pair of DNS texts the settings page edits, and supplies their defaults. The
 * page starts from initialFields and hands its texts to save; defaults only returns values, so
 * restoring them lasts only once save is called.
 */
#include "gui/settings/dns-settings.h"

#include "gui/base/text-translation.h"

#include "common/interface-config.h"

#include <QHostAddress>
#include <QSettings>

namespace {

const QString kPrimary = QStringLiteral("dnsPrimary");
const QString kSecondary = QStringLiteral("dnsSecondary");

} // namespace

// The default stands in for a missing key only. A field saved empty comes back empty, which is how
// a user's choice of no server survives reopening the page.
DnsSettings::Fields DnsSettings::initialFields()
{
    QSettings settings;
    return {settings.value(kPrimary, QString::fromLatin1(kDefaultPrimary)).toString(),
            settings.value(kSecondary, QString::fromLatin1(kDefaultSecondary)).toString()};
}

DnsSettings::Fields DnsSettings::defaults()
{
    return {QString::fromLatin1(kDefaultPrimary), QString::fromLatin1(kDefaultSecondary)};
}

// Trims but does not call isServerText. A field of blanks is therefore stored as an empty text,
// not as a missing key.
void DnsSettings::save(const Fields& typed)
{
    QSettings settings;
    settings.setValue(kPrimary, typed.primary.trimmed());
    settings.setValue(kSecondary, typed.secondary.trimmed());
}

bool DnsSettings::isServerText(const QString& text)
{
    if (text.isEmpty() || OrvoProto::isIpv4(text)) return true;
    // IPv6 in its textual form only: no scope, no blanks, nothing around it.
    const QHostAddress address(text);
    // Text that does not parse has no IPv6 protocol and fails here. The remaining tests look at
    // the text itself, so a %eth0 tail or a blank at either end is refused even if the parser
    // accepts it.
    return address.protocol() == QAbstractSocket::IPv6Protocol && address.scopeId().isEmpty() &&
           !text.contains(QLatin1Char('%')) && text == text.trimmed() && !text.contains(QLatin1Char(' '));
}

QString DnsSettings::title()
{
    return t("DNS servers", "DNS-серверы");
}

QString DnsSettings::explanation()
{
    return t("If set, these DNS servers are passed to the tunnel instead of the values from the config.",
             "Если заданы, эти DNS-серверы передаются в туннель вместо значений из конфигурации.");
}

QString DnsSettings::primaryCaption()
{
    return t("Primary DNS", "Основной DNS");
}

QString DnsSettings::secondaryCaption()
{
    return t("Secondary DNS", "Дополнительный DNS");
}

QString DnsSettings::restoreText()
{
    return t("Restore defaults", "Восстановить по умолчанию");
}

QString DnsSettings::saveText()
{
    return t("Save", "Сохранить");
}

QString DnsSettings::savedText()
{
    return t("Settings saved", "Настройки сохранены");
}
