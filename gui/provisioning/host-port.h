// The "address[:port]" text of the set-up page.
#pragma once

#include <QString>

struct HostPort
{
    QString host;
    int port = 22;
};

// "[v6]:port" and "[v6]" give the bracketed address; a text with two or more
// colons is a bare IPv6 address on port 22; "host:port" takes a port of 1..65535.
// Anything else stays whole, colon included, on port 22.
HostPort splitHostPort(const QString& text);

// The text the set-up page shows for a stored server: the address alone on port
// 22 (or no port), else "address:port", with brackets around an IPv6 address.
QString sshAddressText(const QString& address, int port);
