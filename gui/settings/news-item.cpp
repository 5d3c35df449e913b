/*
 * Converts an item to and from its JSON object and derives its texts, with dateText serving both
 * the file and the id so that the two agree.
 */
#include "gui/settings/news-item.h"

QString NewsItem::id() const
{
    return title + QLatin1Char('|') + dateText();
}

QString NewsItem::dateText() const
{
    return date.toString(Qt::ISODate);
}

QString NewsItem::cardDate() const
{
    return date.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

NewsItem NewsItem::fromJson(const QJsonObject& object)
{
    NewsItem item;
    item.title = object.value(QLatin1String("title")).toString();
    // Text that does not parse gives an invalid date, which isValid later turns down.
    item.date = QDateTime::fromString(object.value(QLatin1String("date")).toString(), Qt::ISODate);
    item.text = object.value(QLatin1String("text")).toString();
    item.read = object.value(QLatin1String("read")).toBool(false);
    item.welcome = object.value(QLatin1String("welcome")).toBool(false);
    return item;
}

QJsonObject NewsItem::toJson() const
{
    QJsonObject object{{QStringLiteral("title"), title},
                       {QStringLiteral("date"), dateText()},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("read"), read}};
    // Written only when true; fromJson reads a missing key as false, so the value survives a round
    // trip.
    if (welcome) object.insert(QStringLiteral("welcome"), true);
    return object;
}
