/*
 * Sends one desktop notification per call, asking the server for its capabilities first because
 * they decide how the body is written.
 */
#include "gui/shell/toast-notification.h"

#include "platform/desktop-notifications.h"

QString xmlEscape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // One pass over the source text, so the "&" of an entity just added is not escaped again.
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

bool showWindowsToast(const QString& title, const QString& body)
{
    const OrvoPlatform::DesktopNotifications server;
    QStringList capabilities;
    // Without the capabilities the right form of the body is unknown, so nothing is sent.
    if (server.capabilities(&capabilities) != 0) return false;
    const bool markup = capabilities.contains(QLatin1String("body-markup"));
    OrvoPlatform::DesktopNotification notification;
    notification.appName = QStringLiteral("ORVO");
    notification.summary = title;
    // A server that reads no markup would show the entities literally, so it gets the text as it
    // is.
    notification.body = markup ? xmlEscape(body) : body;
    notification.desktopEntry = QString::fromLatin1(kToastApplicationId);
    return server.notify(notification) == 0;
}
