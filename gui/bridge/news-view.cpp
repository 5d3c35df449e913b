/*
 * Maps each feed item to an object with four keys; an empty feed gives an empty array, and the
 * date is already formatted text.
 */
#include "gui/bridge/news-view.h"

#include "gui/bridge/json-text.h"
#include "gui/settings/news-feed.h"

#include <QJsonArray>
#include <QJsonObject>

NewsView::NewsView(NewsFeed* feed) : feed(feed) {}

QString NewsView::newsJson()
{
    feed->load();
    QJsonArray items;
    for (const NewsItem& item : feed->items())
        items.append(QJsonObject{
            {"title", item.title}, {"date", item.cardDate()}, {"text", item.text}, {"read", item.read}});
    return compactJson(items);
}
