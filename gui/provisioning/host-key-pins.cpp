#include "gui/provisioning/host-key-pins.h"

#include <QSettings>

namespace HostKeyPins {

namespace {

QString settingsKey(const QString& host)
{
    return QStringLiteral("mgmtHostKey/") + host;
}

} // namespace

QString pinned(const QString& host)
{
    return QSettings().value(settingsKey(host)).toString();
}

void pin(const QString& host, const QString& fingerprint)
{
    QSettings settings;
    settings.setValue(settingsKey(host), fingerprint);
    settings.sync();
}

Verdict check(const QString& host, const QString& fingerprint)
{
    const QString stored = pinned(host);
    if (stored.isEmpty()) return Verdict::FirstUse;
    return stored == fingerprint ? Verdict::Match : Verdict::Changed;
}

} // namespace HostKeyPins
