/*
 * Turns the three connection flags into one state and keeps the start time the uptime text counts
 * from. style() has to run before startAt(), which does nothing unless Connected is the current
 * state.
 */
#include "gui/connection/connection-display.h"

#include "gui/base/text-translation.h"

int ConnectionDisplay::style(bool connected, bool connecting, bool disconnecting, const QDateTime& now)
{
    current = stateOf(connected, connecting, disconnecting);
    if (current == Connected && !since.isValid()) since = now;
    if (current == Disconnected) since = QDateTime();
    return current;
}

void ConnectionDisplay::startAt(const QDateTime& start)
{
    // Replaces the local time style() filled in; an invalid start leaves that time in place.
    if (current == Connected && start.isValid()) since = start;
}

QString ConnectionDisplay::uptimeAt(const QDateTime& now) const
{
    return uptimeText(since.isValid() ? since.secsTo(now) : 0);
}

QString uptimeText(qint64 seconds)
{
    const qint64 s = qMax<qint64>(0, seconds);
    // For example, 93784 s gives 26 hours, 1563 % 60 = 3 minutes and 4 seconds: "26:03:04".
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString stateWord(int state)
{
    switch (state) {
    case ConnectionDisplay::Connected:
        return t("Connected", "Подключено");
    case ConnectionDisplay::Disconnecting:
        return t("Disconnecting…", "Отключение…");
    case ConnectionDisplay::Connecting:
        return t("Connecting…", "Подключение…");
    default:
        return t("Disconnected", "Отключено");
    }
}
