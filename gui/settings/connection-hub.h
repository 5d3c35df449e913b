// The connection settings hub: four switches stored at once (DNS override,
// smart failover, TLS fragmentation, proxy-only mode) and the rows that open
// the routing and protection pages. Simple mode keeps only the DNS switch and
// the kill switch row.
#pragma once

#include "gui/settings/row-spec.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class ConnectionHub
{
public:
    static constexpr int kToastMs = 2500;

    // The rows top to bottom, switches set from the store. `socksPort` is the
    // local SOCKS port the proxy-only row names.
    static QList<RowSpec> rows(bool simpleMode, int socksPort);

    struct Switched
    {
        QString toast;    // shown for kToastMs when not empty
        QString subtitle; // the row's new subtitle when not empty
    };
    // A switch's change action: stores `key` = on.
    static Switched onSwitch(const QString& key, bool on, bool tunnelUp);

    // The SOCKS port the last merge gave the current server's profile (stored
    // in its file), or the default port when it names none.
    static int lastSocksPort(const QJsonObject& currentProfile);

    static QString failoverDescription(bool on);
    static QString proxyOnlySubtitle(int port);
    static QString nextConnectionText();
    static QString title();
};
