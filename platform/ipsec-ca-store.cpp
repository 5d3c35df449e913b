/*
 * Splits PEM text into one file per certificate under "<folder>/ca" and can take those files away
 * again. install() decodes the whole text before it touches the disk, makes the folders, and then,
 * for each certificate without a file, updates the record before writing the file. removeAdded()
 * reads the record, deletes the files it names and clears it. The object holds nothing but the
 * folder path, so a new one on the same folder can undo what an earlier one added.
 */
#include "platform/ipsec-ca-store.h"

#include "platform/error-codes.h"
#include "platform/file-access.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace OrvoPlatform {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
// A folder needs the execute bit as well, or its owner could not open the files inside.
constexpr QFile::Permissions kOwnerFolder = kOwnerOnly | QFile::ExeOwner;

bool decodeBody(const QStringList& lines, QList<QByteArray>* der)
{
    // Without the abort option Qt would skip illegal characters and return bytes that differ from
    // the certificate.
    const auto decoded = QByteArray::fromBase64Encoding(lines.join(QString()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // A certificate is a DER SEQUENCE.
    if (!decoded || decoded.decoded.size() < 2 || decoded.decoded.at(0) != 0x30) return false;
    der->append(decoded.decoded);
    return true;
}

QByteArray pemOf(const QByteArray& der)
{
    QByteArray out = "-----BEGIN CERTIFICATE-----\n";
    const QByteArray body = der.toBase64();
    // PEM lines hold 64 characters: 100 DER bytes become 136 Base64 characters, in lines of 64, 64
    // and 8.
    for (qsizetype i = 0; i < body.size(); i += 64)
        out += body.mid(i, 64) + '\n';
    return out + "-----END CERTIFICATE-----\n";
}

} // namespace

IpsecCaStore::IpsecCaStore(const QString& folder) : root(folder) {}

QString IpsecCaStore::caFolder() const
{
    return root + QStringLiteral("/ca");
}

QString IpsecCaStore::recordPath() const
{
    return root + QStringLiteral("/ca-added.txt");
}

// Lines before the first BEGIN are collected in case no marker follows, and dropped once one does;
// lines between blocks are ignored. An END without a BEGIN, an unclosed block or a text with no
// certificate fails. After a failure `der` may still hold the blocks decoded before it.
bool IpsecCaStore::decodeCertificates(const QString& pem, QList<QByteArray>* der)
{
    der->clear();
    QStringList body;
    bool inBlock = false, sawMarker = false;
    for (const QString& raw : pem.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1String("-----BEGIN"))) {
            sawMarker = inBlock = true;
            body.clear();
        } else if (line.startsWith(QLatin1String("-----END"))) {
            if (!inBlock || !decodeBody(body, der)) return false;
            inBlock = false;
        } else if (inBlock || !sawMarker) {
            body << line;
        }
    }
    if (inBlock) return false;
    if (!sawMarker && !body.isEmpty() && !decodeBody(body, der)) return false;
    return !der->isEmpty();
}

// Hashes the DER bytes, not the text, so the same certificate with other line breaks gets the same
// file name.
QString IpsecCaStore::fingerprint(const QByteArray& der)
{
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex().toUpper());
}

Result IpsecCaStore::prepare() const
{
    // The permissions are set on folders that already exist too, so one with wider access is
    // narrowed.
    for (const QString& dir : {root, caFolder()}) {
        if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, kOwnerFolder))
            return Result(OrvoError::AccessDenied,
                          QStringLiteral("cannot make the private folder %1").arg(dir));
    }
    return {};
}

// A missing record reads as an empty list, the normal state when nothing was added.
QStringList IpsecCaStore::recorded() const
{
    QFile f(recordPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString fp = QString::fromLatin1(line.trimmed());
        // Only names this store writes: a planted record cannot name another file.
        if (fp.size() == 40 && std::all_of(fp.begin(), fp.end(),
                                           [](QChar c) { return c.isDigit() || (c >= u'A' && c <= u'F'); }))
            out << fp;
    }
    return out;
}

// Replaces the whole record. An empty list deletes the file, and a file already absent counts as
// success.
Result IpsecCaStore::record(const QStringList& fingerprints)
{
    if (fingerprints.isEmpty() ? (!QFile::exists(recordPath()) || QFile::remove(recordPath()))
                               : FileAccess::writeOwnerOnly(
                                     recordPath(), fingerprints.join(QLatin1Char('\n')).toLatin1() + '\n'))
        return {};
    return Result(OrvoError::AccessDenied, QStringLiteral("cannot write %1").arg(recordPath()));
}

Result IpsecCaStore::install(const QString& pem, QStringList* files)
{
    QList<QByteArray> certificates;
    if (!decodeCertificates(pem, &certificates))
        return Result(OrvoError::InvalidParameter, QStringLiteral("the CA text is not a PEM certificate"));
    if (const Result prepared = prepare(); !prepared.ok()) return prepared;
    files->clear();
    // Starts from the earlier record, since record() overwrites it and would otherwise forget what
    // previous installs added.
    QStringList added = recorded();
    for (const QByteArray& der : certificates) {
        const QString fp = fingerprint(der);
        const QString path = caFolder() + QLatin1Char('/') + fp + QStringLiteral(".pem");
        files->append(path);
        // A certificate that appears twice in one bundle is skipped here the second time, though
        // its path is listed twice in `files`.
        if (QFile::exists(path)) continue; // already trusted here: not ours to remove
        // Recorded before it exists, so a crash in between leaves nothing unrecorded.
        if (!added.contains(fp)) added << fp;
        // Saved on each round, so if a later certificate fails, those already written are known to
        // removeAdded().
        if (const Result kept = record(added); !kept.ok()) return kept;
        if (!FileAccess::writeOwnerOnly(path, pemOf(der)))
            return Result(OrvoError::AccessDenied, QStringLiteral("cannot write %1").arg(path));
    }
    return {};
}

QStringList IpsecCaStore::removeAdded()
{
    // Read before the record is cleared below. A name recorded just before a crash may have no
    // file; it is returned all the same.
    const QStringList added = recorded();
    for (const QString& fp : added)
        QFile::remove(caFolder() + QLatin1Char('/') + fp + QStringLiteral(".pem"));
    (void)record({});
    return added;
}

} // namespace OrvoPlatform
