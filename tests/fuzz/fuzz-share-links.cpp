// Fuzz target over the texts a user imports: the first byte picks the parser
// (each share-link scheme, the orvo:// payload's inflate, a .ovpn file, a
// wg-quick file), the rest is the input. Every refusal must name itself.
#include "gui/profiles/bounded-inflate.h"
#include "gui/profiles/ovpn-import.h"
#include "gui/profiles/share-link-parsers.h"
#include "gui/profiles/wg-conf-import.h"

#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

using Parser = bool (*)(const QString&, QJsonObject&, QString&);

struct Choice
{
    const char* scheme; // put before the input unless it starts with it
    Parser parse;
};

const Choice kChoices[] = {
    {"vless://", parseVlessLink},    {"vmess://", parseVmessLink},  {"trojan://", parseTrojanLink},
    {"ss://", parseShadowsocksLink}, {"hy2://", parseHysteriaLink}, {"hysteria2://", parseHysteriaLink},
    {"orvo://", parseOrvoLink},      {"", parseOvpnConfig},         {"", parseWgConf},
};
constexpr size_t kInflate = sizeof(kChoices) / sizeof(kChoices[0]);

void parse(const Choice& choice, const QString& input)
{
    const QString text =
        input.startsWith(QLatin1String(choice.scheme)) ? input : QLatin1String(choice.scheme) + input;
    QJsonObject profile;
    QString error;
    if (!choice.parse(text, profile, error) && error.isEmpty()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t pick = uint8_t(data[0] - '0') % (kInflate + 1);
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (pick == kInflate) {
        constexpr qsizetype kLimit = 1 << 20;
        if (uncompressBounded(rest, kLimit).size() > kLimit) __builtin_trap();
        return 0;
    }
    parse(kChoices[pick], QString::fromUtf8(rest));
    return 0;
}
