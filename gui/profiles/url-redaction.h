// Subscription URLs carry access tokens in their path and query. Log lines name
// the host only; these helpers strip everything else, also from Qt's own texts.
#pragma once

#include <QString>
#include <QUrl>

// The URL's host for a log line ("?" when it has none).
QString logHost(const QUrl& url);

// `text` with every "scheme://..." reduced to "scheme://host" and any
// occurrence of `url`'s path or query removed.
QString redactUrls(const QString& text, const QUrl& url);
