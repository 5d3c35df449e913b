/*
 * Leads an input text to the parser that understands it and sorts the failures that come back.
 * Known link prefixes are tried first, then, for typed input only, pasted content or a local file,
 * whose format is recognised from what it holds. Failures travel as plain error texts, and the
 * rule table maps their opening words to the numbered kinds that importErrorReport() turns into
 * sentences. The parsers' wording and that table therefore have to change together.
 */
#include "gui/profiles/import-pipeline.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/config-json-import.h"
#include "gui/profiles/ovpn-import.h"
#include "gui/profiles/server-seal.h"
#include "gui/profiles/share-link-parsers.h"
#include "gui/profiles/wg-conf-import.h"

#include <QFile>

namespace {

using Parser = bool (*)(const QString&, QJsonObject&, QString&);

// One link type: its prefix, the parser that reads it, and the words the failure log uses for it.
struct Scheme
{
    const char* prefix;
    Parser parser;
    const char* kind;
};

// Every prefix ends in "://" and none begins another, so the order of the entries does not matter.
const Scheme kSchemes[] = {
    {"vless://", parseVlessLink, "vless link"},           {"vmess://", parseVmessLink, "vmess link"},
    {"trojan://", parseTrojanLink, "trojan link"},        {"ss://", parseShadowsocksLink, "ss link"},
    {"hysteria2://", parseHysteriaLink, "hysteria link"}, {"hy2://", parseHysteriaLink, "hysteria link"},
    {"hysteria://", parseHysteriaLink, "hysteria link"},  {"orvo://", parseOrvoLink, "orvo link"},
};

const Scheme* schemeOf(const QString& input)
{
    for (const Scheme& scheme : kSchemes) {
        if (input.startsWith(QLatin1String(scheme.prefix), Qt::CaseInsensitive)) return &scheme;
    }
    return nullptr;
}

struct Rule
{
    int kind;
    const char* prefix;
};

// Matched from the top against the start of the error text, with case respected. An error whose
// opening words match no entry falls back to kind 0 and is shown raw.
const Rule kRules[] = {
    {1, "cannot open "},
    {2, "unrecognized format"},
    {3, "config: not a JSON object"},
    {4, "config: unrecognized JSON"},
    {5, "vpnbox:"},
    {5, "config: empty"},
    {6, "orvo://"},
    {7, "vless: cannot parse"},
    {8, "vless: transport"},
    {9, "vless: security"},
    {10, "vless: reality"},
    {11, "wg conf: need"},
    {12, "wg conf: Endpoint"},
    {13, "ovpn: <ca>"},
    {14, "ovpn: no remote"},
};

} // namespace

bool parseConfig(const QString& input, QJsonObject& profile, QString& error, InputOrigin origin)
{
    // Links are accepted from either origin; the origin matters only for what follows.
    if (const Scheme* scheme = schemeOf(input)) return scheme->parser(input, profile, error);
    // A pasted configuration spans lines; a path the user types never does.
    if (origin == InputOrigin::UserTyped && input.contains(QLatin1Char('\n')))
        return parseConfigContent(input, profile, error);
    // Begins with "cannot open ", which the first rule maps to kind 1. importFailureLogLine()
    // relies on that to keep the quoted input out of the log.
    const QString openError = QStringLiteral("cannot open %1 and it is not a vless:// URI").arg(input);
    if (origin != InputOrigin::UserTyped) {
        error = openError;
        return false;
    }
    QFile file(input);
    if (input.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        error = openError;
        return false;
    }
    // The bytes go through unsealServerBytes() before the content is recognised, because the
    // checks look at the readable text.
    const QByteArray bytes = unsealServerBytes(file.readAll());
    return parseConfigContent(QString::fromUtf8(bytes), profile, error);
}

bool parseConfigContent(const QString& text, QJsonObject& profile, QString& error)
{
    const QString trimmed = text.trimmed();
    // JSON is tested first because an export can carry "[Interface]" or "<ca>" inside its strings
    // and would be mistaken for a .conf or .ovpn text by the searches below.
    if (trimmed.startsWith(QLatin1Char('{'))) return parseConfigJson(text, profile, error);
    if (trimmed.startsWith(QLatin1String("orvo://"), Qt::CaseInsensitive))
        return parseOrvoLink(trimmed, profile, error);
    if (text.contains(QLatin1String("[Interface]"), Qt::CaseInsensitive))
        return parseWgConf(text, profile, error);
    if (text.contains(QLatin1String("<ca>"), Qt::CaseInsensitive))
        return parseOvpnConfig(text, profile, error);
    error = QStringLiteral(
        "unrecognized format: expected a ORVO backup, vless:// URI, wg/awg .conf or .ovpn file");
    return false;
}

QString importFileFilter()
{
    return t("Connection settings (*.json *.conf *.vpn);;All files (*)",
             "Файлы настроек подключения (*.json *.conf *.vpn);;Все файлы (*)");
}

ImportErrorInfo classifyImportError(const QString& error)
{
    ImportErrorInfo info;
    for (const Rule& rule : kRules) {
        if (error.startsWith(QLatin1String(rule.prefix))) {
            info.kind = rule.kind;
            break;
        }
    }
    if (info.kind == 1) info.errorCode = 901;
    if (info.kind == 8 || info.kind == 9) info.detail = quotedPart(error);
    return info;
}

// For "transport 'ws'" the apostrophes are at 10 and 13, so mid(11, 2) gives "ws". Without a first
// apostrophe the second search is skipped.
QString quotedPart(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('\''));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char('\''), first + 1);
    if (second < 0) return {};
    return text.mid(first + 1, second - first - 1);
}

QString importFailureLogLine(const QString& input, const QString& error)
{
    // The scheme gives only a fixed description of the link type; an input with no known prefix is
    // logged as "file or text".
    const Scheme* scheme = schemeOf(input);
    const QString kind = scheme ? QString::fromLatin1(scheme->kind) : QStringLiteral("file or text");
    // Only the path-or-unknown text quotes the input; every other error text is fixed wording.
    const QString shown = classifyImportError(error).kind == 1
                              ? QStringLiteral("cannot open the input and it is not a vless:// URI")
                              : error;
    return QStringLiteral("import failed (%1): %2").arg(kind, shown);
}
