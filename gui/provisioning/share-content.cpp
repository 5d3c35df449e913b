#include "gui/provisioning/share-content.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/export-texts.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"
#include "gui/provisioning/qr-code.h"
#include "gui/provisioning/qr-payload.h"
#include "gui/provisioning/shared-client-config.h"

#include <QJsonDocument>

namespace {

constexpr int kAppCompression = 8;

void setConnectionTitles(ShareContent& content, const QString& serverName)
{
    content.header = t("Connection to ", "Подключение к ") + serverName;
    content.contentHeader =
        t("File with connection settings to ", "Файл с настройками подключения к ") + serverName;
}

// The app's own link, JSON file and multi-part payload of `config`.
void fillAppFormat(ShareContent& content, const QJsonObject& config)
{
    content.fileText = QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Indented));
    const QByteArray packed = packShareConfig(config);
    content.configText = encodeShareLink(packed);
    content.qrParts = qrChunks(packed, &content.qrError);
    content.fileExt = QStringLiteral(".json");
    content.fileBase = QStringLiteral("orvo_config");
    content.saveTitle = t("Save ORVO config", "Сохранить конфигурацию ORVO");
}

void fillNative(ShareContent& content, const QString& text, const QString& ext, const QString& base,
                const QString& title)
{
    content.configText = text;
    content.fileText = text;
    content.fileExt = ext;
    content.fileBase = base;
    content.saveTitle = title;
}

void fillWireGuard(ShareContent& content, const QJsonObject& config, const QString& protocol, bool owg)
{
    const QString text = buildNativeWgConf(planeConfig(config, protocol), owg);
    if (owg)
        fillNative(content, text, ".conf", "orvo_for_owg",
                   t("Save OWG config", "Сохранить конфигурацию OWG"));
    else
        fillNative(content, text, ".conf", "orvo_for_wireguard",
                   t("Save WireGuard config", "Сохранить конфигурацию WireGuard"));
}

void fillNativeFormat(ShareContent& content, int format, const QJsonObject& config, const QString& protocol,
                      const QString& serverName)
{
    QString qrText;
    if (format == OpenVpnShareFormat) {
        fillNative(content, buildNativeOvpn(config), ".ovpn", "orvo_for_openvpn",
                   t("Save OpenVPN config", "Сохранить конфигурацию OpenVPN"));
        qrText = content.configText;
    } else if (format == WireGuardShareFormat || format == OwgShareFormat) {
        fillWireGuard(content, config, protocol, format == OwgShareFormat);
        qrText = content.configText;
    } else {
        fillNative(content, buildXrayJson(config), ".json", "orvo_for_xray",
                   t("Save XRay config", "Сохранить конфигурацию XRay"));
        content.nativeString = buildVlessLink(config, serverName);
        qrText = content.nativeString;
    }
    if (qrSize(qrText) > 0) content.qrParts = QStringList{qrText};
}

} // namespace

int nativeShareFormat(const QString& protocol)
{
    if (protocol == QLatin1String("openvpn")) return OpenVpnShareFormat;
    if (protocol == QLatin1String("wireguard")) return WireGuardShareFormat;
    if (protocol == QLatin1String("awg")) return OwgShareFormat;
    if (protocol == QLatin1String("xray")) return XrayShareFormat;
    return AppShareFormat;
}

QString protocolOfShareFormat(int format)
{
    switch (format) {
    case OpenVpnShareFormat:
        return QStringLiteral("openvpn");
    case WireGuardShareFormat:
        return QStringLiteral("wireguard");
    case OwgShareFormat:
        return QStringLiteral("awg");
    case XrayShareFormat:
        return QStringLiteral("xray");
    default:
        return {};
    }
}

QString shareFormatName(int format)
{
    switch (format) {
    case OpenVpnShareFormat:
        return t("OpenVPN native format", "Оригинальный формат OpenVPN");
    case WireGuardShareFormat:
        return t("WireGuard native format", "Оригинальный формат WireGuard");
    case OwgShareFormat:
        return t("OWG native format", "Оригинальный формат OWG");
    case XrayShareFormat:
        return t("XRay native format", "Оригинальный формат XRay");
    default:
        return t("For the ORVO app", "Для приложения ORVO");
    }
}

QStringList shareableProtocols(const QJsonObject& serverFile)
{
    QStringList ids;
    for (const ProtocolInfo& info : protoCatalogue()) {
        if (isProtocolInstalled(serverFile, info.id)) ids << info.id;
    }
    return ids;
}

QList<int> shareableFormats(const QString& protocol)
{
    const int native = nativeShareFormat(protocol);
    return native == AppShareFormat ? QList<int>{AppShareFormat} : QList<int>{AppShareFormat, native};
}

QByteArray packShareConfig(const QJsonObject& config)
{
    return qCompress(QJsonDocument(config).toJson(QJsonDocument::Indented), kAppCompression);
}

QString encodeShareLink(const QByteArray& bytes)
{
    return QStringLiteral("orvo://") + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding |
                                                                          QByteArray::OmitTrailingEquals));
}

ShareContent ShareContent::prepare(int format, const QJsonObject& config, const QString& protocol,
                                   const QString& serverName)
{
    ShareContent content;
    setConnectionTitles(content, serverName);
    if (format >= OpenVpnShareFormat && format <= XrayShareFormat) {
        fillNativeFormat(content, format, config, protocol, serverName);
        return content;
    }
    // Whatever the caller hands in, the owner's SSH access never leaves in a share.
    QJsonObject shared = config;
    stripSshMembers(shared);
    fillAppFormat(content, shared);
    return content;
}

ShareContent ShareContent::prepareFullAccess(const QJsonObject& serverFile, const QString& serverName)
{
    ShareContent content;
    content.header = t("Accessing ", "Доступ ") + serverName;
    content.contentHeader =
        t("File with accessing settings to ", "Файл с настройками доступа к ") + serverName;
    fillAppFormat(content, shareJson(serverFile, true));
    content.fullAccess = true;
    return content;
}
