/*
 * Turns the text of an .ovpn configuration into profile fields. parseOvpnConfig first pulls the
 * three PEM blocks out with tagBlock, then has readRemote scan the lines for server, port and
 * transport. Both checks come before the first insert, so a failed import sets the error and
 * leaves the profile untouched.
 */
#include "gui/profiles/ovpn-import.h"

#include "gui/profiles/json-helpers.h"

#include <QRegularExpression>

namespace {

struct Remote
{
    QString host;
    // Stays -1 when the remote line names no port; the range check in parseOvpnConfig then leaves
    // the port out of the profile.
    int port = -1;
    bool udp = false;
};

Remote readRemote(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    Remote remote;
    for (const QString& raw : text.split(lineBreak)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("remote "))) {
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() >= 2) remote.host = parts.at(1);
            if (parts.size() >= 3) remote.port = decimalOrZero(parts.at(2));
        } else if (line.startsWith(QLatin1String("proto ")) && line.contains(QLatin1String("udp"))) {
            remote.udp = true;
        }
    }
    return remote;
}

} // namespace

QString tagBlock(const QString& text, const QString& tag)
{
    // The lazy group stops at the first closing tag, and the dot has to match line breaks because
    // PEM data spans lines. Without a match captured(1) is empty, which the caller treats as a
    // missing block.
    const QRegularExpression block(QStringLiteral("<%1>\\s*(.*?)\\s*</%1>").arg(tag),
                                   QRegularExpression::DotMatchesEverythingOption);
    return block.match(text).captured(1).trimmed();
}

bool parseOvpnConfig(const QString& text, QJsonObject& profile, QString& error)
{
    const QString ca = tagBlock(text, QStringLiteral("ca"));
    const QString cert = tagBlock(text, QStringLiteral("cert"));
    const QString key = tagBlock(text, QStringLiteral("key"));
    if (ca.isEmpty() || cert.isEmpty() || key.isEmpty()) {
        error = QStringLiteral("ovpn: <ca>/<cert>/<key> PEM blocks are required");
        return false;
    }
    const Remote remote = readRemote(text);
    if (remote.host.isEmpty()) {
        error = QStringLiteral("ovpn: no remote host:port line found");
        return false;
    }
    // Only UDP is written: for other transports the key stays as the caller's profile had it.
    if (remote.udp) profile.insert(QStringLiteral("ovpnTransport"), QStringLiteral("udp"));
    profile.insert(QStringLiteral("protocol"), QStringLiteral("openvpn"));
    profile.insert(QStringLiteral("serverIpv4AddrIn"), remote.host);
    if (remote.port > 0 && remote.port <= 65535)
        profile.insert(QStringLiteral("ovpnServerPort"), remote.port);
    profile.insert(QStringLiteral("ovpnCaCert"), ca);
    profile.insert(QStringLiteral("ovpnClientCert"), cert);
    profile.insert(QStringLiteral("ovpnClientKey"), key);
    profile.insert(QStringLiteral("primaryDnsServer"), QStringLiteral("1.1.1.1"));
    return true;
}
