// The mobile bridge's news view and commands over the window's news feed: the
// list as compact JSON (reloaded from news.json first), marking all seen, and
// opening one item as a click on its card does.
#pragma once

#include <QString>

class NewsFeed;

class NewsView
{
public:
    // The feed is not owned.
    explicit NewsView(NewsFeed* feed);

    // [{title, date "dd.MM.yyyy HH:mm", text, read}] in file order; a missing
    // file makes (and saves) the welcome item first.
    QString newsJson();
    // The badge's record of seen items; the read flags stay.
    void markAllRead();
    // Marks item `index` read (saved when it was unread). False for an index
    // out of range: nothing happened and nothing is to be announced.
    bool read(int index);
    int unreadCount() const;

private:
    NewsFeed* feed;
};
