#include "gui/settings/site-list-rules.h"

#include "gui/base/text-translation.h"
#include "gui/settings/settings-texts.h"

using OrvoProto::SiteEntry;

SiteListRules::Checked SiteListRules::check(const QString& typed)
{
    const SiteEntry entry = SiteEntry::read(typed);
    if (entry.kind == SiteEntry::Kind::Blank) return {Verdict::Blank, QString()};
    return {entry.storable() ? Verdict::Ok : Verdict::Refused, entry.text};
}

SiteListRules::Added SiteListRules::add(QStringList* list, const QString& typed)
{
    const Checked checked = check(typed);
    if (checked.verdict == Verdict::Blank) return Added::Blank;
    if (checked.verdict == Verdict::Refused) return Added::Refused;
    if (list->contains(checked.text)) return Added::AlreadyListed;
    if (list->size() >= kMaxEntries) return Added::Full;
    list->append(checked.text);
    return Added::Appended;
}

SiteListRules::Import SiteListRules::merge(const QStringList& current, const QJsonArray& entries,
                                           bool replace)
{
    Import result;
    result.list = replace ? QStringList() : current;
    bool usable = false;
    for (const QJsonValue& value : entries) {
        const Checked checked = check(value.toString());
        if (checked.verdict != Verdict::Ok) {
            ++result.skipped;
            continue;
        }
        usable = true;
        if (result.list.contains(checked.text)) continue;
        if (result.list.size() >= kMaxEntries)
            ++result.skipped;
        else
            result.list.append(checked.text);
    }
    const bool nothing = !entries.isEmpty() && !usable;
    result.outcome = nothing ? Import::Outcome::NothingUsable : Import::Outcome::Stored;
    if (nothing) result.list = current;
    return result;
}

QString SiteListRules::Import::toast() const
{
    switch (outcome) {
    case Outcome::NotArray:
        return notArrayText();
    case Outcome::NothingUsable:
        return nothingUsableText();
    case Outcome::Stored:
        break;
    }
    return skipped > 0 ? skippedText(skipped) : QString();
}

QStringList SiteListRules::removed(QStringList list, const QString& site)
{
    list.removeAll(site);
    return list;
}

QString SiteListRules::refusedText()
{
    return t("Enter a domain, IP or CIDR", "Введите домен, IP или CIDR");
}

QString SiteListRules::fullText()
{
    return t("The site list is full: 256 entries at most", "Список сайтов заполнен: не больше 256 записей");
}

QString SiteListRules::notArrayText()
{
    return t("Sites file is not a JSON array", "Файл сайтов не является JSON-массивом");
}

QString SiteListRules::nothingUsableText()
{
    return t("No domain, IP or CIDR in the file", "В файле нет доменов, IP или CIDR");
}

QString SiteListRules::skippedText(int count)
{
    return t("Entries skipped (not a domain, IP or CIDR, or past 256): %1",
             "Пропущено записей (не домен, IP или CIDR либо сверх 256): %1")
        .arg(count);
}

QString SiteListRules::removeTitle(const QString& site)
{
    return tFor("Remove ", "Удалить ", "prefix") + site + QLatin1Char('?');
}

QString SiteListRules::removeText()
{
    return t("This action cannot be undone.", "Это действие нельзя отменить.");
}

QString SiteListRules::clearTitle()
{
    return t("Clear site list?", "Очистить список сайтов?");
}

QString SiteListRules::clearText()
{
    return t("All sites will be removed from list.", "Все сайты будут удалены из списка.");
}
