// The local news feed: the items of `news.json` in file order, their read
// flags (the cards' dots) and the badge's own record of seen items (setting
// "newsRead", ids only ever added). Nothing is downloaded; the first start
// writes the welcome item. The file is replaced atomically on every save.
#pragma once

#include "gui/settings/news-item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class NewsFeed
{
public:
    // `news.json` in the user's local application data folder.
    static QString defaultFilePath();

    explicit NewsFeed(const QString& filePath = defaultFilePath());

    QString filePath() const { return path; }
    const QList<NewsItem>& items() const { return list; }
    // The time the welcome item is dated with; the local clock unless replaced.
    void setClock(std::function<QDateTime()> clock) { now = std::move(clock); }

    // Rebuilds the list from the file; a file that cannot be opened is the
    // first start. A file that is no array gives an empty feed and is kept.
    void load();
    bool save(QString* error = nullptr);

    // Items whose id is not in "newsRead".
    int unreadCount() const;
    // Adds every item's id to "newsRead"; the read flags stay.
    void markAllRead();
    // A card's click: marks item `index` read and saves when it was unread.
    // False when nothing was written.
    bool open(int index);

    QString badgeText() const { return badgeText(unreadCount()); }
    static QString badgeText(int unread);

    static QString welcomeTitle();
    static QString welcomeText();
    static QString emptyText();
    static QString pageTitle();

private:
    NewsItem welcomeItem() const;
    static bool isWelcome(const NewsItem& item);

    QString path;
    QList<NewsItem> list;
    std::function<QDateTime()> now;
};
