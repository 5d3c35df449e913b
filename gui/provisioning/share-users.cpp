/*
 * Turns a typed client name into a user id, the id into an orvo-server command, and the printed
 * answer into a checked JSON object or a text for the user. The protocol name picks both the
 * command's wording and the members its answer must hold, so a new protocol needs an entry in both
 * tables. An add runs through shareUserId, userAddCommand and then parseUserAddOutput; when that
 * last one returns false, shareUserErrorText explains the failure from the same output. Nothing is
 * kept between calls.
 */
#include "gui/provisioning/share-users.h"

#include "gui/base/text-translation.h"
#include "gui/provisioning/ssh-error-texts.h"

#include <QHash>
#include <QJsonDocument>
#include <QStringList>

namespace {

constexpr int kMaxIdLength = 40;

// How each protocol's users are named in orvo-server: "<plane> <noun>".
QString toolSubject(const QString& protocol)
{
    // Doubles as the list of supported protocols: an unlisted one gives an empty text, which
    // supportsShareUsers and userCommand both test for.
    static const QHash<QString, QString> subjects = {{"awg", "awg peer"},
                                                     {"wireguard", "wg peer"},
                                                     {"xray", "xray user"},
                                                     {"ipsec", "ipsec user"},
                                                     {"openvpn", "openvpn user"}};
    return subjects.value(protocol);
}

// The ranges are spelled out because QChar's own letter tests also accept Cyrillic and other
// non-ASCII letters, which must not stay in an id.
bool isLowerAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool isAsciiAlnum(QChar c)
{
    return isLowerAlnum(c) || (c >= u'A' && c <= u'Z');
}

// а … я in alphabet order.
const char* const kCyrillic[] = {"a",  "b",  "v",  "g",    "d", "e", "zh", "z", "i",  "i", "k",
                                 "l",  "m",  "n",  "o",    "p", "r", "s",  "t", "u",  "f", "h",
                                 "ts", "ch", "sh", "shch", "",  "y", "",   "e", "yu", "ya"};

// The Latin letters of a lower-case character, or "-" for anything unmapped.
QString mapped(QChar c)
{
    if (isLowerAlnum(c) || c == u'-' || c == u'.' || c == u'_') return QString(c);
    const char16_t u = c.unicode();
    // The range holds exactly the table's 32 letters. The letters tested below it lie outside and
    // need their own lines.
    if (u >= 0x430 && u <= 0x44F) return QString::fromLatin1(kCyrillic[u - 0x430]);
    if (u == 0x451 || u == 0x454) return QStringLiteral("e");
    if (u == 0x456 || u == 0x457) return QStringLiteral("i");
    if (u == 0x491) return QStringLiteral("g");
    return QStringLiteral("-");
}

QString transliterated(const QString& name)
{
    QString id;
    for (QChar c : name.trimmed().toLower()) {
        const QString part = mapped(c);
        // A run of unmapped characters leaves one hyphen: "Anna & Co" becomes "anna-co". The soft
        // and hard signs map to an empty text, so "Ольга" becomes "olga".
        if (part == QLatin1String("-") && id.endsWith(u'-')) continue;
        id += part;
    }
    return id;
}

void chopTrailing(QString& id)
{
    while (id.endsWith(u'-') || id.endsWith(u'.'))
        id.chop(1);
}

// The id goes into the command line unquoted, so the validity check has to come first: it keeps
// out spaces and shell characters, and a leading "-" that would read as an option. `form` brings
// its own trailing space, so awg with "rm " and "anna" gives "orvo-server awg peer rm anna".
QString userCommand(const QString& protocol, const QString& id, const char* form)
{
    const QString subject = toolSubject(protocol);
    if (subject.isEmpty() || !isValidShareUserId(id)) return {};
    return QStringLiteral("orvo-server %1 ").arg(subject) + QLatin1String(form) + id;
}

// Optional members stay out of these lists: xray's "flow" may be missing without failing the add.
// An empty list marks an unknown protocol, which parseUserAddOutput refuses.
QStringList requiredMembers(const QString& protocol)
{
    if (protocol == QLatin1String("xray")) return {"id", "uuid"};
    if (protocol == QLatin1String("ipsec")) return {"id", "ipsecUser", "ipsecPass"};
    if (protocol == QLatin1String("openvpn")) return {"id", "ovpnBase64"};
    if (protocol == QLatin1String("awg") || protocol == QLatin1String("wireguard"))
        return {"id", "privateKey", "presharedKey", "address", "gateway", "publicKey"};
    return {};
}

} // namespace

bool supportsShareUsers(const QString& protocol)
{
    return !toolSubject(protocol).isEmpty();
}

bool isValidShareUserId(const QString& id)
{
    if (id.isEmpty() || id.size() > kMaxIdLength || !isAsciiAlnum(id.front())) return false;
    for (QChar c : id) {
        if (!isAsciiAlnum(c) && c != u'-' && c != u'.' && c != u'_') return false;
    }
    return true;
}

QString shareUserId(const QString& name, int attempt)
{
    QString id = transliterated(name);
    while (id.startsWith(u'-'))
        id.remove(0, 1);
    chopTrailing(id);
    if (id.isEmpty()) id = QStringLiteral("client");
    // A name may still begin with "." or "_", which isValidShareUserId refuses as a first
    // character: "_bob" becomes "u-_bob".
    if (!isLowerAlnum(id.front())) id.prepend(QStringLiteral("u-"));
    const QString suffix = attempt >= 1 ? QStringLiteral("-%1").arg(attempt + 1) : QString();
    // Room for the suffix is set aside first. Fifty letters on attempt 1 are cut to 38, and "-2"
    // brings the id to exactly 40.
    id.truncate(kMaxIdLength - suffix.size());
    // The cut can leave a "-" or "." at the end again, which would give "--2" once the suffix is
    // added.
    chopTrailing(id);
    return id + suffix;
}

QString userAddCommand(const QString& protocol, const QString& id)
{
    return userCommand(protocol, id, "add --id ");
}

QString userRemoveCommand(const QString& protocol, const QString& id)
{
    return userCommand(protocol, id, "rm ");
}

QJsonObject jsonFromOutput(const QByteArray& output)
{
    // Text printed around the object is skipped. If the span between the braces is not valid JSON,
    // the parsed document is null and its object empty.
    const qsizetype open = output.indexOf('{');
    const qsizetype close = output.lastIndexOf('}');
    if (open < 0 || close < open) return {};
    return QJsonDocument::fromJson(output.mid(open, close - open + 1)).object();
}

QString outputError(const QByteArray& output)
{
    return jsonFromOutput(output).value(QLatin1String("error")).toString();
}

bool parseUserAddOutput(const QString& protocol, const QByteArray& output, QJsonObject& result)
{
    const QJsonObject object = jsonFromOutput(output);
    const QStringList members = requiredMembers(protocol);
    if (object.isEmpty() || members.isEmpty() || object.contains(QLatin1String("error"))) return false;
    for (const QString& member : members) {
        // A missing member, a number and an empty text all read as empty here, so one test refuses
        // all three.
        if (object.value(member).toString().isEmpty()) return false;
    }
    result = object;
    return true;
}

QString toolErrorText(const QString& out, const QString& err)
{
    const QString fromJson = outputError(out.toUtf8() + '\n' + err.toUtf8());
    return fromJson.isEmpty() ? err.trimmed() : fromJson;
}

QString shareUserErrorText(int exitCode, const QString& out, const QString& err)
{
    // "not found" counts only in the tool's own message: ssh prints it for
    // unknown hosts too, which is no sign of an old server.
    const QString toolError = outputError(out.toUtf8() + '\n' + err.toUtf8());
    // 127 is the shell's exit code for a command it cannot find.
    if (exitCode == 127 || exitCode == 4 ||
        toolError.contains(QLatin1String("not found"), Qt::CaseInsensitive))
        return cannotManageUsersText();
    if (!toolError.isEmpty()) return userNotCreatedText(toolError);
    // A clean exit whose answer could not be used is the server's fault, not the connection's.
    if (exitCode == 0) return userNotCreatedText(unexpectedAnswerText());
    // Reached with a failing exit code and no message from the tool, so the error output is read
    // as the SSH client's.
    return sshUserMessage(err);
}

QString userNotCreatedText(const QString& why)
{
    return t("The server did not create the user: %1", "Сервер не создал пользователя: %1").arg(why);
}

QString unexpectedAnswerText()
{
    return t("unexpected answer from the server", "неожиданный ответ сервера");
}

QString cannotManageUsersText()
{
    return t("The server cannot manage separate users for this protocol yet. Reinstall the protocol on the "
             "server — its settings and keys are kept.",
             "Сервер пока не умеет управлять отдельными пользователями для этого протокола. Переустановите "
             "протокол на сервере — настройки и ключи сохранятся.");
}
