// What a subscription answer holds: the usage header and a body of share
// links, one per line, plain or base64-encoded.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The fields of a "subscription-userinfo" header; 0 = unknown.
struct SubscriptionUsage
{
    qint64 upload = 0;
    qint64 download = 0;
    qint64 total = 0;
    qint64 expire = 0; // seconds since the epoch
};

// "upload=1; download=2; total=3; expire=4": keys exact and case-sensitive, a
// value that is no decimal number gives 0, a repeated key keeps its last value.
SubscriptionUsage parseSubscriptionUserInfo(const QByteArray& header);

// The body as text: itself when it holds "://", else its base64 decoding when
// that is not empty (characters outside the alphabet are skipped).
QString subscriptionBodyText(const QByteArray& body);

// The lines that start with a share-link scheme, in body order. Other lines
// with "://" are added to `skipped`; lines without it are passed over. No line
// is ever taken for a file path.
QStringList subscriptionLinks(const QString& text, int* skipped);
