#include "gui/profiles/subscription-list-rows.h"

#include "gui/base/text-translation.h"

#include <QDateTime>
#include <QLocale>

namespace {

qint64 storedInteger(const QJsonValue& value)
{
    if (value.isDouble()) return value.toInteger();
    return value.toString().toLongLong();
}

QString sizeText(qint64 bytes)
{
    if (bytes < 1024) return t("%1 B", "%1 Б").arg(bytes);
    if (bytes < 1024 * 1024) return t("%1 KB", "%1 КБ").arg((bytes + 512) / 1024);
    return t("%1 MB", "%1 МБ").arg(QString::number(bytes / 1048576.0, 'f', 1));
}

} // namespace

QString subscriptionIdText(const QJsonObject& record)
{
    const QJsonValue id = record.value(QLatin1String("id"));
    return id.isDouble() ? QString::number(id.toInteger()) : id.toString();
}

QString subscriptionDetailText(const QJsonObject& record)
{
    const int servers = int(record.value(QLatin1String("serverPaths")).toArray().size());
    QString text = tn("%n servers", servers);
    const qint64 expire = storedInteger(record.value(QLatin1String("expire")));
    if (expire > 0) {
        const QString date =
            QDateTime::fromSecsSinceEpoch(expire).toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
        text += QStringLiteral(" · ") + t("until %1", "до %1").arg(date);
    }
    return text;
}

QList<SubscriptionListRow> subscriptionListRows(const QJsonArray& records)
{
    QList<SubscriptionListRow> rows;
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        rows << SubscriptionListRow{
            subscriptionIdText(record), record.value(QLatin1String("name")).toString(),
            record.value(QLatin1String("url")).toString(), subscriptionDetailText(record)};
    }
    return rows;
}

void SubscriptionFetches::started(const QString& url)
{
    Fetch& fetch = fetches[url];
    ++fetch.running;
    fetch.received = 0;
    fetch.total = -1;
    fetch.stagedDone = 0;
    fetch.stagedTotal = -1;
}

void SubscriptionFetches::progressed(const QString& url, qint64 received, qint64 total)
{
    const auto it = fetches.find(url);
    if (it == fetches.end()) return;
    it->received = received;
    it->total = total > 0 ? total : -1;
}

void SubscriptionFetches::staged(const QString& url, int done, int total)
{
    const auto it = fetches.find(url);
    if (it == fetches.end()) return;
    it->stagedDone = done;
    it->stagedTotal = total;
}

int SubscriptionFetches::stagedDone() const
{
    int sum = 0;
    for (const Fetch& fetch : fetches)
        sum += fetch.stagedTotal >= 0 ? fetch.stagedDone : 0;
    return sum;
}

int SubscriptionFetches::stagedTotal() const
{
    int sum = 0;
    for (const Fetch& fetch : fetches)
        sum += qMax(0, fetch.stagedTotal);
    return sum;
}

void SubscriptionFetches::finished(const QString& url)
{
    const auto it = fetches.find(url);
    if (it != fetches.end() && --it->running <= 0) fetches.erase(it);
}

int SubscriptionFetches::count() const
{
    int running = 0;
    for (const Fetch& fetch : fetches)
        running += fetch.running;
    return running;
}

qint64 SubscriptionFetches::received() const
{
    qint64 sum = 0;
    for (const Fetch& fetch : fetches)
        sum += fetch.received;
    return sum;
}

qint64 SubscriptionFetches::total() const
{
    qint64 sum = 0;
    for (const Fetch& fetch : fetches) {
        if (fetch.total < 0) return -1;
        sum += fetch.total;
    }
    return sum;
}

QString SubscriptionFetches::text() const
{
    const int running = count();
    if (running == 0) return {};
    if (running > 1) return t("Fetching %1 subscriptions…", "Загружаем подписки: %1…").arg(running);
    if (fetches.cbegin()->stagedTotal >= 0)
        return t("Updating… %1/%2", "Обновляем… %1/%2").arg(stagedDone()).arg(stagedTotal());
    const qint64 bytes = received();
    if (bytes <= 0) return t("Fetching subscription…", "Загружаем подписку…");
    const qint64 size = total();
    const QString amount =
        size > 0 ? t("%1 of %2", "%1 из %2").arg(sizeText(bytes), sizeText(size)) : sizeText(bytes);
    return t("Fetching subscription…", "Загружаем подписку…") + QLatin1Char(' ') + amount;
}
