/*
 * Turns a profile into the sealed JSON file the tunnel daemon starts from, and reads it back.
 * build sorts the profile into a family by its protocol text, asks fileValue about each field and
 * adds the backend name; write seals that and stores it through writeOnce. read goes the other way
 * and hands out the profile and the backend name separately. Undefined JSON values mark fields to
 * leave out along the whole path.
 */
#include "service/backends/tunnel-config-file.h"

#include "common/sealed-blob.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace OrvoService {

namespace {

using OrvoProto::InterfaceConfig;

// Mode 0600: the owner may read and write, nobody else may do either.
constexpr QFileDevice::Permissions kRootOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

using OrvoProto::FieldGroup;
using OrvoProto::ProfileField;

// How a profile's protocol shapes the file.
enum class Family
{
    Xray,
    OpenVpn,
    Ipsec,
    PlainWireGuard, // "wireguard": obfuscation forced off
    Owg,            // every other protocol text, the empty one included
};

// The comparison is exact and case-sensitive, so "WireGuard" or an unknown text ends up in Owg,
// not in an error.
Family familyOf(const InterfaceConfig& c)
{
    if (c.protocol == QLatin1String("xray")) return Family::Xray;
    if (c.protocol == QLatin1String("openvpn")) return Family::OpenVpn;
    if (c.protocol == QLatin1String("ipsec")) return Family::Ipsec;
    if (c.protocol == QLatin1String("wireguard")) return Family::PlainWireGuard;
    return Family::Owg;
}

// Undefined differs from null: a null would be written as a member, while build skips an undefined
// value.
const QJsonValue kNotWritten(QJsonValue::Undefined);

QJsonValue when(bool written, const QJsonValue& value)
{
    return written ? value : kNotWritten;
}

// The obfuscation members: forced off for plain WireGuard; for the OWG family
// only when obfuscation is set, the optional ones only when not empty.
QJsonValue obfuscationValue(const ProfileField& f, Family family, bool obfuscated)
{
    const bool plain = family == Family::PlainWireGuard;
    if (!plain && !obfuscated) return kNotWritten;
    switch (f.group) {
    case FieldGroup::Sizes:
        // Zeros are written for both families, so the reader sees the size stated and not missing.
        return plain ? QJsonValue(0) : f.value;
    case FieldGroup::Headers:
        // Plain gets a member with an empty text, not a missing one. Otherwise an empty "H3" is
        // written as "3", the second character of its key, so keys in this group need at least two
        // characters.
        if (plain) return QString();
        // An empty header range means the message type's own number.
        return f.value.toString().isEmpty() ? QJsonValue(QString(QLatin1Char(f.key.at(1)))) : f.value;
    case FieldGroup::HeaderKey:
        return plain ? QJsonValue(QString()) : when(!f.value.toString().isEmpty(), f.value);
    case FieldGroup::Extras:
        return plain ? kNotWritten : when(!f.value.toString().isEmpty(), f.value);
    case FieldGroup::Trailers:
        // For Owg a false value is left out; plain states the false.
        return plain ? QJsonValue(false) : when(f.value.toBool(), f.value);
    default:
        return kNotWritten;
    }
}

// The value the file holds for one field, kNotWritten when it leaves it out.
QJsonValue fileValue(const ProfileField& f, const InterfaceConfig& c, Family family, bool obfuscated)
{
    switch (f.group) {
    case FieldGroup::Request:
        return kNotWritten;
    case FieldGroup::Common:
        return f.value;
    case FieldGroup::Protocol:
        return when(family != Family::Owg, f.value);
    case FieldGroup::Reality:
        return when(family == Family::Xray || family == Family::OpenVpn, f.value);
    case FieldGroup::Xray:
        return when(family == Family::Xray, f.value);
    case FieldGroup::OpenVpn:
        return when(family == Family::OpenVpn, f.value);
    case FieldGroup::Ipsec:
        return when(family == Family::Ipsec, f.value);
    case FieldGroup::SplitApps:
        // Mode 0 leaves the list out even when the profile still holds entries.
        return when(c.splitTunnelMode != 0, f.value);
    case FieldGroup::SplitSites:
        return when(c.splitTunnelSitesMode != 0, f.value);
    case FieldGroup::Geo:
        return when(!c.geoDirectCategories.isEmpty(), f.value);
    default:
        return obfuscationValue(f, family, obfuscated);
    }
}

// The result is never empty, which read relies on: outside the WireGuard family the protocol is
// one of the three texts familyOf matched.
QString backendOf(const InterfaceConfig& c, Family family)
{
    // Every WireGuard-family profile runs on the in-house engine, obfuscated or not.
    if (family == Family::PlainWireGuard || family == Family::Owg) return QStringLiteral("awg");
    return c.protocol;
}

// One attempt: the file is created root-only, and an existing one is narrowed
// to root before the secret goes in.
bool writeOnce(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate, kRootOnly)) return false;
    // The mode given to open applies only to a file it creates; an existing one keeps its old mode
    // until this call.
    if (!out.setPermissions(kRootOnly)) return false;
    // The flush brings a write error, such as a full disk, to light here and not after success was
    // reported.
    const bool whole = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    // Checked after the close, so an error while closing counts as well.
    return whole && out.error() == QFileDevice::NoError;
}

// Lets a caller set the text and return false in one statement; `error` may be null.
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

} // namespace

QString TunnelConfigFile::path()
{
    return OrvoPlatform::programDataDir() + QStringLiteral("/tunnel-config.json");
}

bool TunnelConfigFile::hasObfuscation(const InterfaceConfig& c)
{
    if (c.Jc != 0 || c.S1 != 0 || c.S2 != 0 || c.S3 != 0 || c.S4 != 0 || c.random_trailers) return true;
    for (const QString* text : {&c.H1, &c.H2, &c.H3, &c.H4, &c.I1, &c.I2, &c.I3, &c.I4, &c.I5,
                                &c.header_protection_key, &c.content_padding_addition}) {
        if (!text->isEmpty()) return true;
    }
    return false;
}

QJsonObject TunnelConfigFile::build(const InterfaceConfig& profile)
{
    const Family family = familyOf(profile);
    const bool obfuscated = family == Family::Owg && hasObfuscation(profile);
    QJsonObject o;
    for (const ProfileField& f : profile.fields()) {
        const QJsonValue value = fileValue(f, profile, family, obfuscated);
        if (!value.isUndefined()) o.insert(f.key, value);
    }
    // Inserted after the fields, so it would replace a field with the same key.
    o.insert(QLatin1String("backend"), backendOf(profile, family));
    return o;
}

bool TunnelConfigFile::write(const QString& file, const InterfaceConfig& profile, QString* error)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QByteArray sealed;
    QString why;
    // Sealing comes before the file is touched, so a failure here leaves an earlier configuration
    // in place.
    if (!OrvoProto::sealConfig(QJsonDocument(build(profile)).toJson(QJsonDocument::Indented), &sealed, &why))
        return fail(error, QStringLiteral("seal failed: %1").arg(why));
    if (writeOnce(file, sealed)) return true;
    // Removing the file gets past one that could not be opened or narrowed, for instance because
    // of its owner; the second attempt then creates it with the right mode.
    QFile::remove(file);
    if (writeOnce(file, sealed)) return true;
    // A partly written file must not stay behind for the daemon to read.
    QFile::remove(file);
    return fail(error, QStringLiteral("write failed"));
}

// `profile` and `backend` must not be null. Both may already be overwritten when this returns
// false, so they count only on true.
bool TunnelConfigFile::read(const QString& file, InterfaceConfig* profile, QString* backend, QString* error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("bad config"));
    const QJsonDocument doc = QJsonDocument::fromJson(OrvoProto::unsealConfig(in.readAll()));
    // Text that is not valid JSON gives a null document, which is no object either, so this one
    // check covers both cases.
    if (!doc.isObject()) return fail(error, QStringLiteral("bad config"));
    const QJsonObject object = doc.object();
    *backend = object.value(QLatin1String("backend")).toString();
    *profile = InterfaceConfig();
    if (!OrvoProto::parseInterfaceConfig(object, profile, nullptr))
        return fail(error, QStringLiteral("bad config"));
    // Tested last, so a profile that does not parse is reported as "bad config" even when the
    // backend is missing too.
    if (backend->isEmpty()) return fail(error, QStringLiteral("no backend in the config"));
    return true;
}

} // namespace OrvoService
