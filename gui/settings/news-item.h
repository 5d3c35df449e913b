// One entry of the local news feed (`news.json`), and its form in that file.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

struct NewsItem
{
    QString title;  // never empty in the feed
    QDateTime date; // always valid in the feed
    QString text;   // rich text
    bool read = false;
    bool welcome = false; // the built-in item, re-worded in the interface language on each load

    // Title, "|" and the date as the file writes it; items with the same title
    // and date share one.
    QString id() const;
    // The file's date text: ISO 8601 to whole seconds, a zone only when the date has one.
    QString dateText() const;
    // The card's date line.
    QString cardDate() const;

    // Missing or mistyped members read as empty or false; an item without a
    // title or a readable date is not valid.
    static NewsItem fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    bool isValid() const { return !title.isEmpty() && date.isValid(); }
};
