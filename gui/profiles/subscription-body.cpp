#include "gui/profiles/subscription-body.h"

namespace {

const char* const kLinkPrefixes[] = {"vless://",     "vmess://", "trojan://",   "ss://",
                                     "hysteria2://", "hy2://",   "hysteria://", "orvo://"};

bool isShareLink(const QString& line)
{
    for (const char* prefix : kLinkPrefixes) {
        if (line.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return true;
    }
    return false;
}

} // namespace

SubscriptionUsage parseSubscriptionUserInfo(const QByteArray& header)
{
    SubscriptionUsage usage;
    const QStringList parts = QString::fromUtf8(header).split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = part.left(eq).trimmed();
        const qint64 value = part.mid(eq + 1).trimmed().toLongLong();
        if (key == QLatin1String("upload"))
            usage.upload = value;
        else if (key == QLatin1String("download"))
            usage.download = value;
        else if (key == QLatin1String("total"))
            usage.total = value;
        else if (key == QLatin1String("expire"))
            usage.expire = value;
    }
    return usage;
}

QString subscriptionBodyText(const QByteArray& body)
{
    const QByteArray trimmed = body.trimmed();
    const QString text = QString::fromUtf8(trimmed).trimmed();
    if (text.contains(QLatin1String("://"))) return text;
    const QByteArray decoded = QByteArray::fromBase64(trimmed);
    return decoded.isEmpty() ? text : QString::fromUtf8(decoded).trimmed();
}

QStringList subscriptionLinks(const QString& text, int* skipped)
{
    QStringList links;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.contains(QLatin1String("://"))) continue;
        if (isShareLink(line))
            links << line;
        else
            ++*skipped;
    }
    return links;
}
