// The mobile bridge's news view over the window's news feed: the list as
// compact JSON, reloaded from news.json first.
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

private:
    NewsFeed* feed;
};
