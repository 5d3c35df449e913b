// What the subscriptions page shows of each stored subscription, and the
// running fetches the page and the add page show progress for. Pure rules over
// the records and the fetch signals, so the pages only draw.
#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct SubscriptionListRow
{
    QString id; // as text, the handle of a deletion
    QString name;
    QString url;
    QString detail; // "%n servers", then " · until dd.MM.yyyy" when the end is known
};

// The record's id read as text, a stored number in decimal digits.
QString subscriptionIdText(const QJsonObject& record);

// The detail line: the count of the last import's servers and the local end date.
QString subscriptionDetailText(const QJsonObject& record);

// One row per record, in file order.
QList<SubscriptionListRow> subscriptionListRows(const QJsonArray& records);

// The fetches under way, fed by the subscription manager's signals. A finish
// without a start (a refused URL) changes nothing.
class SubscriptionFetches
{
public:
    void started(const QString& url);
    void progressed(const QString& url, qint64 received, qint64 total);
    // The answer is in: `done` of its `total` servers written so far.
    void staged(const QString& url, int done, int total);
    void finished(const QString& url);

    int count() const;
    bool isFetching(const QString& url) const { return fetches.contains(url); }
    // Bytes so far over every fetch, and their sum of stated sizes (-1 while
    // one of them has not stated its size).
    qint64 received() const;
    qint64 total() const;
    // Servers written so far and their sum over the fetches whose answer is
    // in; 0 of 0 while none is.
    int stagedDone() const;
    int stagedTotal() const;
    // "Fetching subscription…" with the bytes so far, "Updating… 1200/5000"
    // once the answer is in, or the number of fetches.
    QString text() const;

private:
    struct Fetch
    {
        int running = 0; // the same URL can be fetched twice at once
        qint64 received = 0;
        qint64 total = -1;
        int stagedDone = 0;
        int stagedTotal = -1; // -1 until the answer is in
    };
    QHash<QString, Fetch> fetches;
};
