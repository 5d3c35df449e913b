#include "gui/provisioning/pending-setup.h"

#include "gui/provisioning/setup-header.h"

#include <QRandomGenerator>

void PendingSetup::clear()
{
    role.clear();
    removalTarget.clear();
    ovpnLines.clear();
}

void PendingSetup::requestRemoval(const QString& id)
{
    clear();
    role = QStringLiteral("remove");
    removalTarget = id;
}

void PendingSetup::requestOpenVpn(const QString& transport, int port)
{
    clear();
    role = QStringLiteral("openvpn");
    ovpnLines = SetupHeader::ovpnLines(transport, port);
}

QString PendingSetup::extraLines() const
{
    if (role == QLatin1String("openvpn")) return ovpnLines;
    if (role == QLatin1String("remove") && !removalTarget.isEmpty())
        return SetupHeader::removalLines(removalTarget);
    return {};
}

SetupRun PendingSetup::take(const QString& host, int port, const QString& user, const QString& secret)
{
    SetupRun run{role, removalTarget, host, port, user, secret};
    clear();
    return run;
}

bool isOvpnTransport(const QString& transport)
{
    return transport == QLatin1String("udp") || transport == QLatin1String("tcp");
}

bool isOvpnPort(int port)
{
    return port >= 1 && port <= 65535;
}

int defaultOvpnPort(const QJsonObject& profile)
{
    const int stored = profile.value(QLatin1String("ovpnServerPort")).toInt();
    if (stored > 0) return stored;
    return 20000 + int(QRandomGenerator::system()->bounded(40000));
}

QString defaultOvpnTransport(const QJsonObject& profile)
{
    return profile.value(QLatin1String("ovpnTransport")).toString() == QLatin1String("tcp")
               ? QStringLiteral("tcp")
               : QStringLiteral("udp");
}

bool canStartUnattended(const QJsonObject& profile)
{
    return !profile.value(QLatin1String("serverIpv4AddrIn")).toString().isEmpty() &&
           !profile.value(QLatin1String("sshUser")).toString().isEmpty() &&
           !profile.value(QLatin1String("sshPassword")).toString().isEmpty();
}
