/*
 * Builds the two swanctl texts of a VPN entry in memory: the connection section, and the dial's
 * file that includes it and adds the EAP identity and secret. Both pass their values through a
 * StrongswanConfWriter and end in finish(), so the caller's text is set only when the writer
 * refused nothing. The two texts meet through connectionName(): the same entry name has to reach
 * both, or the credentials land in a connection of another name.
 */
#include "platform/strongswan-entry.h"

#include "platform/error-codes.h"
#include "platform/socket-address.h"
#include "platform/strongswan-conf-writer.h"

#include <QDir>

namespace OrvoPlatform {

namespace {

// An identity of exactly these bytes: a key-id identity in hex, sent as the
// EAP identity as it is.
QString exactIdentity(const QString& user)
{
    // The user name "ab" becomes "keyid:#6162": the UTF-8 bytes in hex, so the kind of identity is
    // never inferred from how the name looks.
    return QStringLiteral("keyid:#") + QString::fromLatin1(user.toUtf8().toHex());
}

Result refused(const QString& why)
{
    return Result(OrvoError::InvalidParameter, why);
}

Result finish(const StrongswanConfWriter& w, QByteArray* text)
{
    // On a refusal *text keeps what it held before; callers must look at the result first.
    if (!w.ok()) return refused(w.error());
    *text = w.text();
    return {};
}

} // namespace

QString StrongswanEntry::connectionName(const QString& entryName)
{
    // "ORVO IPsec" gives "orvo-ipsec"; an empty name gives "entry", since a section needs a name.
    QString name = entryName.toLower();
    for (QChar& c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) c = u'-';
    return name.isEmpty() ? QStringLiteral("entry") : name;
}

Result StrongswanEntry::buildConf(QByteArray* text) const
{
    SocketAddress address;
    // Parsing alone is not enough: the text goes out unchanged as remote_addrs and id, so it must
    // also equal the parsed address printed back.
    if (!SocketAddress::parseV4(server, &address) || address.toString() != server)
        return refused(QStringLiteral("the server address %1 is not a dotted IPv4 address").arg(server));
    const QString conn = connectionName(name);
    StrongswanConfWriter w;
    w.begin(QStringLiteral("connections"));
    w.begin(conn);
    w.token(QStringLiteral("version"), QStringLiteral("2"));
    w.token(QStringLiteral("remote_addrs"), server);
    w.token(QStringLiteral("vips"), QStringLiteral("0.0.0.0"));
    w.token(QStringLiteral("proposals"), QLatin1String(kProposals));
    // ESP rides in UDP 4500: this kernel has no ESP of its own.
    w.token(QStringLiteral("encap"), QStringLiteral("yes"));
    w.token(QStringLiteral("keyingtries"), QStringLiteral("1"));
    w.token(QStringLiteral("dpd_delay"), QStringLiteral("30s"));
    w.begin(QStringLiteral("local"));
    w.token(QStringLiteral("auth"), QStringLiteral("eap-mschapv2"));
    w.end();
    w.begin(QStringLiteral("remote"));
    w.token(QStringLiteral("auth"), QStringLiteral("pubkey"));
    // The server's certificate has to carry this address as an identity, or authentication fails.
    w.token(QStringLiteral("id"), server);
    for (const QString& file : caFiles) {
        if (!QDir::isAbsolutePath(file))
            return refused(QStringLiteral("the CA file %1 is not an absolute path").arg(file));
        w.quoted(QStringLiteral("cacerts"), file);
    }
    w.end();
    w.begin(QStringLiteral("children"));
    w.begin(conn);
    w.token(QStringLiteral("remote_ts"), QStringLiteral("0.0.0.0/0"));
    w.token(QStringLiteral("esp_proposals"), QLatin1String(kProposals));
    w.end();
    w.end();
    w.end();
    w.end();
    return finish(w, text);
}

Result StrongswanEntry::buildCredentials(const QString& entryName, const QString& entryFile,
                                         const QString& user, const QString& password, QByteArray* text)
{
    if (user.isEmpty() || password.isEmpty())
        return refused(QStringLiteral("the EAP user name and password must not be empty"));
    const QString conn = connectionName(entryName);
    StrongswanConfWriter w;
    // The include comes first; the connections section below then extends the included connection
    // of the same name.
    w.include(entryFile);
    w.begin(QStringLiteral("connections"));
    w.begin(conn);
    w.begin(QStringLiteral("local"));
    w.quoted(QStringLiteral("eap_id"), exactIdentity(user));
    w.end();
    w.end();
    w.end();
    w.begin(QStringLiteral("secrets"));
    w.begin(QStringLiteral("eap-") + conn);
    // The same bytes as eap_id above, so charon finds this secret for that identity.
    w.quoted(QStringLiteral("id"), exactIdentity(user));
    w.hex(QStringLiteral("secret"), password.toUtf8());
    w.end();
    w.end();
    return finish(w, text);
}

} // namespace OrvoPlatform
