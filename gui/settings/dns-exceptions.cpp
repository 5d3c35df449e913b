/*
 * Keeps the kill switch's DNS exception list in the settings store and changes it by typed entry,
 * removal or import. Each change reads the whole list, edits the copy and writes it back, so no
 * state lives outside the store. The two imports differ only in where the JSON comes from: both
 * filter the entries through addressesOf and finish in storeImport.
 */
#include "gui/settings/dns-exceptions.h"

#include "common/interface-config.h"
#include "gui/base/text-translation.h"

#include <QJsonArray>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("killSwitchDnsExceptions");

// The file's valid addresses, trimmed, each once, in file order.
QStringList addressesOf(const QJsonArray& entries)
{
    QStringList taken;
    // An entry that is not a JSON string becomes an empty text and goes through the same check.
    // Trimming comes before the comparison, so an address with and without a blank around it is
    // taken once.
    for (const QJsonValue& value : entries) {
        const QString text = value.toString().trimmed();
        if (DnsExceptions::isAddress(text) && !taken.contains(text)) taken.append(text);
    }
    return taken;
}

DnsExceptions::Import storeImport(const QStringList& taken, bool replace)
{
    using Outcome = DnsExceptions::Import::Outcome;
    // Returning before the store is touched matters most for `replace`: a file without one valid
    // address would otherwise wipe the existing list.
    if (taken.isEmpty()) return {Outcome::NothingUsable, 0};
    QStringList list = replace ? QStringList() : DnsExceptions::stored();
    for (const QString& address : taken) {
        if (!list.contains(address)) list.append(address);
    }
    DnsExceptions::store(list);
    // The count is what the file offered, not how much the list grew. With A stored and a file of
    // A and B, merging leaves A, B and reports 2, although only B is new.
    return {Outcome::Stored, int(taken.size())};
}

} // namespace

QStringList DnsExceptions::stored()
{
    return QSettings().value(kKey).toStringList();
}

// Writes the list as given; checking and removing repeats is done by add and the imports before
// they call this.
void DnsExceptions::store(const QStringList& addresses)
{
    QSettings().setValue(kKey, addresses);
}

bool DnsExceptions::isAddress(const QString& text)
{
    return OrvoProto::isIpv4(text);
}

DnsExceptions::Added DnsExceptions::add(const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return Added::Blank;
    if (!isAddress(text)) return Added::Refused;
    QStringList list = stored();
    const bool listed = list.contains(text);
    if (!listed) list.append(text);
    // A listed address is written back too, with the list unchanged, so the order of the first
    // entry stands.
    store(list);
    return listed ? Added::AlreadyListed : Added::Appended;
}

// Matches the exact text without trimming, so pass the address as it is stored. An address not in
// the list leaves it as it was.
void DnsExceptions::remove(const QString& address)
{
    QStringList list = stored();
    list.removeAll(address);
    store(list);
}

DnsExceptions::Import DnsExceptions::importFile(const QString& path, bool replace)
{
    QJsonArray entries;
    const ListFile::Read read = ListFile::read(path, &entries);
    // The default Import already means Unreadable with 0 taken. Any other read result goes on, and
    // if it brought no entries it ends as NothingUsable.
    if (read == ListFile::Read::Unreadable) return {};
    return storeImport(addressesOf(entries), replace);
}

DnsExceptions::Import DnsExceptions::importText(const QByteArray& json, bool replace)
{
    QJsonArray entries;
    // The result of decode is not looked at: text that yields no entries ends as NothingUsable, so
    // this path never reports Unreadable.
    ListFile::decode(json, &entries);
    return storeImport(addressesOf(entries), replace);
}

bool DnsExceptions::exportFile(const QString& path, QString* error)
{
    return ListFile::write(path, stored(), error);
}

FileDialogSpec DnsExceptions::openDialog()
{
    return {t("Open address file", "Открыть файл адресов"), QString(),
            t("Address files (*.json)", "Файлы адресов (*.json)")};
}

FileDialogSpec DnsExceptions::saveDialog(const QString& documentsDir)
{
    return {t("Save addresses", "Сохранить адреса"),
            documentsDir + QStringLiteral("/orvo_killswitch_exceptions"),
            t("Address files (*.json)", "Файлы адресов (*.json)")};
}

QString DnsExceptions::title()
{
    return t("DNS Exceptions", "Исключения DNS");
}

QString DnsExceptions::explanation()
{
    return t("DNS servers listed here will remain accessible when KillSwitch is active",
             "DNS-серверы из этого списка останутся доступны, когда KillSwitch активен");
}

QString DnsExceptions::placeholder()
{
    return t("IPv4 address", "IPv4-адрес");
}

QString DnsExceptions::emptyText()
{
    return t("No exceptions yet — add a DNS server below.",
             "Исключений пока нет — добавьте DNS-сервер ниже.");
}

QString DnsExceptions::invalidText()
{
    return t("Enter a valid IPv4 address", "Введите корректный IPv4-адрес");
}

QString DnsExceptions::noValidText()
{
    return t("No valid IPv4 addresses in the file", "В файле нет корректных IPv4-адресов");
}

QString DnsExceptions::importedText()
{
    return t("Addresses imported", "Адреса импортированы");
}

// Both translations end in a blank that keeps the address apart from the verb.
QString DnsExceptions::deleteTitle(const QString& address)
{
    return t("Delete ", "Удалить ") + address + QLatin1Char('?');
}
