#include "gui/provisioning/host-port.h"

namespace {

// 1..65535 written in decimal digits only, else 0.
int portValue(const QString& text)
{
    if (text.isEmpty() || text.size() > 5) return 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    }
    const int port = text.toInt();
    return port >= 1 && port <= 65535 ? port : 0;
}

HostPort bracketed(const QString& text)
{
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 2) return {text, 22};
    const QString host = text.mid(1, close - 1);
    const QString rest = text.mid(close + 1);
    if (rest.isEmpty()) return {host, 22};
    const int port = rest.startsWith(QLatin1Char(':')) ? portValue(rest.mid(1)) : 0;
    return port ? HostPort{host, port} : HostPort{text, 22};
}

} // namespace

HostPort splitHostPort(const QString& text)
{
    if (text.startsWith(QLatin1Char('['))) return bracketed(text);
    if (text.count(QLatin1Char(':')) >= 2) return {text, 22};
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 1) return {text, 22};
    const int port = portValue(text.mid(colon + 1));
    return port ? HostPort{text.left(colon), port} : HostPort{text, 22};
}

QString sshAddressText(const QString& address, int port)
{
    if (address.isEmpty()) return {};
    if (port < 1 || port == 22) return address;
    const QString host = address.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(address) : address;
    return QStringLiteral("%1:%2").arg(host).arg(port);
}
