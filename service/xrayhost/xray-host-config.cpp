#include "service/xrayhost/xray-host-config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Security words v2ray 4.34 implements; any other it treats as none.
bool securitySpoken(const QString& security)
{
    return security.isEmpty() || security == QLatin1String("tls") || security == QLatin1String("none");
}

void noteIgnored(const QJsonObject& outbound, QStringList* warnings)
{
    const QJsonObject stream = outbound.value("streamSettings").toObject();
    if (stream.contains("finalmask"))
        *warnings << QStringLiteral(
            "v2ray does not apply the fragment settings; the handshake goes unfragmented");
    for (const QJsonValue& server : outbound["settings"]["vnext"].toArray())
        for (const QJsonValue& user : server["users"].toArray()) {
            const QString flow = user["flow"].toString();
            if (!flow.isEmpty())
                *warnings << QStringLiteral(
                                 "v2ray does not speak the flow \"%1\"; only a server that does not "
                                 "require it will answer")
                                 .arg(flow);
        }
}

} // namespace

bool XrayHostConfig::prepare(const QByteArray& clientConfig, quint32 mark, QByteArray* v2rayConfig,
                             QStringList* warnings, QString* error)
{
    QJsonParseError parse;
    QJsonObject config = QJsonDocument::fromJson(clientConfig, &parse).object();
    if (parse.error != QJsonParseError::NoError || config.isEmpty()) {
        *error =
            QStringLiteral("the client configuration is not a JSON object (%1)").arg(parse.errorString());
        return false;
    }
    QJsonArray outbounds = config.value("outbounds").toArray();
    for (qsizetype i = 0; i < outbounds.size(); ++i) {
        QJsonObject outbound = outbounds[i].toObject();
        QJsonObject stream = outbound.value("streamSettings").toObject();
        const QString security = stream.value("security").toString();
        if (!securitySpoken(security)) {
            *error = QStringLiteral("v2ray cannot speak the security \"%1\" (it would connect without it)")
                         .arg(security);
            return false;
        }
        noteIgnored(outbound, warnings);
        QJsonObject sockopt = stream.value("sockopt").toObject();
        sockopt.insert("mark", qint64(mark));
        stream.insert("sockopt", sockopt);
        outbound.insert("streamSettings", stream);
        outbounds[i] = outbound;
    }
    config.insert("outbounds", outbounds);
    *v2rayConfig = QJsonDocument(config).toJson(QJsonDocument::Compact);
    return true;
}
