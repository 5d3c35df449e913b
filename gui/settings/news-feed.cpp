/*
 * Holds the feed in a list that load fills from the file and save writes back whole. Two records
 * of reading stay separate: open sets an item's flag in the file, while markAllRead and
 * unreadCount work on ids in QSettings, so opening a card does not lower the badge. The
 * constructor only stores the path, so load must run before the items or counts mean anything.
 */
#include "gui/settings/news-feed.h"

#include "gui/base/text-translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kNewsRead = QStringLiteral("newsRead");

} // namespace

QString NewsFeed::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/news.json");
}

NewsFeed::NewsFeed(const QString& filePath) : path(filePath) {}

NewsItem NewsFeed::welcomeItem() const
{
    NewsItem item;
    item.title = welcomeTitle();
    // An empty function means no clock was set. Cutting the milliseconds turns 10:15:30.250 into
    // 10:15:30.000, the value a reload gives.
    QDateTime date = now ? now() : QDateTime::currentDateTime();
    // The file keeps whole seconds; the id must not change with a reload.
    item.date = date.addMSecs(-date.time().msec());
    item.text = welcomeText();
    item.welcome = true;
    return item;
}

// Both wordings are compared, whatever the interface language, so an item stored without the flag
// is still recognised after a language change.
bool NewsFeed::isWelcome(const NewsItem& item)
{
    return item.welcome || item.title == QLatin1String("Welcome to ORVO") ||
           item.title == QStringLiteral("Добро пожаловать в ORVO");
}

void NewsFeed::load()
{
    // Without this a second load would append the file's items to those already held.
    list.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        list.append(welcomeItem());
        save();
        return;
    }
    // Unparsable text gives an empty array here, and nothing is saved on this path.
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue& value : array) {
        NewsItem item = NewsItem::fromJson(value.toObject());
        // Comes before the validity check, so a welcome item stored without a title gets one and
        // needs only a readable date.
        if (isWelcome(item)) {
            item.welcome = true;
            item.title = welcomeTitle();
            item.text = welcomeText();
        }
        if (item.isValid()) list.append(item);
    }
}

bool NewsFeed::save(QString* error)
{
    QJsonArray array;
    for (const NewsItem& item : list)
        array.append(item.toJson());
    // QSaveFile does not create missing folders, so on a first start the open below would fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

int NewsFeed::unreadCount() const
{
    const QStringList seen = QSettings().value(kNewsRead).toStringList();
    int unread = 0;
    for (const NewsItem& item : list) {
        if (!seen.contains(item.id())) ++unread;
    }
    return unread;
}

void NewsFeed::markAllRead()
{
    QSettings settings;
    QStringList seen = settings.value(kNewsRead).toStringList();
    for (const NewsItem& item : list) {
        // Tests the growing list, so two items sharing an id add it once.
        if (!seen.contains(item.id())) seen.append(item.id());
    }
    settings.setValue(kNewsRead, seen);
}

bool NewsFeed::open(int index)
{
    if (index < 0 || index >= list.size() || list[index].read) return false;
    // The flag stays set in memory even when the save fails and false is returned.
    list[index].read = true;
    return save();
}

QString NewsFeed::badgeText(int unread)
{
    if (unread <= 0) return t("All read", "Все прочитаны");
    return tn("%n unread", unread);
}

QString NewsFeed::welcomeTitle()
{
    return t("Welcome to ORVO", "Добро пожаловать в ORVO");
}

QString NewsFeed::welcomeText()
{
    return t(
        "ORVO is your personal VPN. This feed will carry release notes and service announcements.\n\nThank "
        "you for being with us!",
        "ORVO — ваш личный VPN. В этой ленте будут появляться заметки о новых версиях и объявления "
        "сервиса.\n\nСпасибо, что вы с нами!");
}

QString NewsFeed::emptyText()
{
    return t("No news yet", "Новостей пока нет");
}

QString NewsFeed::pageTitle()
{
    return t("News & Notifications", "Новости и уведомления");
}
