#include "gui/provisioning/setup-header.h"

#include "gui/profiles/protocol-catalogue.h"

#include <QRegularExpression>
#include <QStringList>

namespace SetupHeader {

namespace {

bool isCatalogueId(const QString& id)
{
    for (const ProtocolInfo& info : protoCatalogue()) {
        if (info.id == id) return true;
    }
    return false;
}

bool isPort(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("\\A[0-9]{1,5}\\z"));
    if (!digits.match(text).hasMatch()) return false;
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

bool isValidValue(const QString& name, const QString& value)
{
    if (name == QLatin1String("ORVO_OVPN_TRANSPORT"))
        return value == QLatin1String("udp") || value == QLatin1String("tcp");
    if (name == QLatin1String("ORVO_OVPN_PORT")) return isPort(value);
    if (name == QLatin1String("ORVO_REMOVE_ROLE")) return isCatalogueId(value);
    return false;
}

QString assignment(const QString& name, const QString& value)
{
    return QStringLiteral("%1='%2'\n").arg(name, value);
}

bool refuse(QString* error, const QString& what)
{
    *error = what;
    return false;
}

bool appendExtraLines(const QString& extraLines, QString* header, QString* error)
{
    QStringList lines = extraLines.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (eq < 0 || !isValidValue(name, value))
            return refuse(error, QStringLiteral("refused header line \"%1\"").arg(line.left(60)));
        *header += assignment(name, value);
    }
    return true;
}

} // namespace

bool isValidRole(const QString& role)
{
    return role == QLatin1String("remove") || isCatalogueId(role);
}

bool isValidHost(const QString& host)
{
    static const QRegularExpression shape(QStringLiteral("\\A[A-Za-z0-9._:][A-Za-z0-9._:-]{0,252}\\z"));
    return shape.match(host).hasMatch();
}

bool build(const QString& role, const QString& host, const QString& extraLines, QString* header,
           QString* error)
{
    QString out;
    if (!role.isEmpty()) {
        if (!isValidRole(role))
            return refuse(error, QStringLiteral("refused role \"%1\"").arg(role.left(60)));
        out += assignment(QStringLiteral("ORVO_ROLE"), role);
    }
    if (!isValidHost(host)) return refuse(error, QStringLiteral("refused host \"%1\"").arg(host.left(60)));
    out += assignment(QStringLiteral("ORVO_HOST"), host);
    if (!appendExtraLines(extraLines, &out, error)) return false;
    *header = out;
    return true;
}

QString ovpnLines(const QString& transport, int port)
{
    return QStringLiteral("ORVO_OVPN_TRANSPORT=%1\nORVO_OVPN_PORT=%2\n").arg(transport).arg(port);
}

QString removalLines(const QString& target)
{
    return QStringLiteral("ORVO_REMOVE_ROLE=%1\n").arg(target);
}

} // namespace SetupHeader
