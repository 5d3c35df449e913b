// Fuzz target over parseConfig: every input goes through the scheme dispatch
// as it is and behind each scheme, through the file-content sniffing (plain and
// as a sealed blob), then the classification and, for a profile, every export.
#include "gui/profiles/export-texts.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"
#include "gui/profiles/server-seal.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

const char* const kSchemes[] = {"vless://", "vmess://",    "trojan://", "ss://",   "hysteria2://",
                                "hy2://",   "hysteria://", "orvo://",   "VLESS://"};

void exercise(const QJsonObject& profile)
{
    QJsonObject out;
    for (const char* id : {"awg", "wireguard", "xray"}) {
        withPlane(profile, QLatin1String(id), out);
        buildNativeWgConf(planeConfig(profile, QLatin1String(id)), true);
    }
    buildNativeOvpn(profile);
    buildVlessLink(profile, QStringLiteral("Server 1"));
    buildXrayJson(profile);
    isUdpProfile(profile);
    xrayDisplayName(profile);
    QJsonObject dropped = profile;
    dropProtoKeys(dropped, protocolOf(profile));
    applySuccessor(dropped, protocolOf(profile));
}

void check(bool ok, const QJsonObject& profile, const QString& error)
{
    if (ok) {
        exercise(profile);
        return;
    }
    const ImportErrorInfo info = classifyImportError(error);
    if (info.kind < 0 || info.kind > 14 || error.isEmpty()) __builtin_trap(); // every failure names itself
}

void parseOne(const QString& input)
{
    QJsonObject profile;
    QString error;
    check(parseConfig(input, profile, error), profile, error);
    importFailureLogLine(input, error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    parseOne(text);
    for (const char* scheme : kSchemes)
        parseOne(QLatin1String(scheme) + text);
    for (const QByteArray& stored : {bytes, QByteArray("ORVO1") + bytes}) {
        QJsonObject profile;
        QString error;
        check(parseConfigContent(QString::fromUtf8(unsealServerBytes(stored)), profile, error), profile,
              error);
    }
    return 0;
}
