#include "gui/profiles/url-redaction.h"

#include <QRegularExpression>

QString logHost(const QUrl& url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? QStringLiteral("?") : host;
}

QString redactUrls(const QString& text, const QUrl& url)
{
    // Scheme, optional user info (dropped), host and port; the rest up to the
    // next blank is path, query or fragment.
    static const QRegularExpression anyUrl(
        QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*)://(?:[^\s/?#@]*@)?([^\s/?#]*)\S*)"));
    QString out = text;
    out.replace(anyUrl, QStringLiteral("\\1://\\2"));
    const QString forms[] = {url.path(QUrl::FullyEncoded), url.path(QUrl::FullyDecoded),
                             url.query(QUrl::FullyEncoded), url.query(QUrl::FullyDecoded)};
    for (const QString& form : forms) {
        if (form.size() > 1) out.replace(form, QStringLiteral("…"));
    }
    return out;
}
