// The IKEv2 connection's private store of trusted CA certificates: a root-only
// folder of the private charon instance, never the system trust store. Each
// certificate of a profile's PEM text is kept as "<SHA-1 fingerprint>.pem";
// the fingerprints this store added are recorded in a file beside it, so that
// a removal, or the sweep at the next start after a crash, deletes exactly
// those: every certificate of a bundle, and never one that was there before.
#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace OrvoPlatform {

class IpsecCaStore
{
public:
    // `folder` is the private instance's folder (made 0700 when missing).
    explicit IpsecCaStore(const QString& folder);

    // The DER bytes of every certificate in `pem`: each BEGIN/END block, or,
    // without markers, the whole text as one Base64 body. Lines are trimmed
    // first, so CRLF line ends decode too. False when a block is not Base64
    // or not a DER sequence.
    static bool decodeCertificates(const QString& pem, QList<QByteArray>* der);
    // Upper-case hexadecimal SHA-1 of `der` (40 characters).
    static QString fingerprint(const QByteArray& der);

    // Writes every certificate of `pem` into the store and records the ones
    // it added. `files` gets the store files of all of them, added or not.
    // Fails with 87 for a text that is no certificate, 5 for a file or folder
    // that cannot be written.
    Result install(const QString& pem, QStringList* files);
    // Deletes every recorded certificate and clears the record; returns the
    // fingerprints removed. Harmless when nothing is recorded.
    QStringList removeAdded();

    QString caFolder() const;
    QString recordPath() const;

private:
    QStringList recorded() const;
    Result record(const QStringList& fingerprints);
    Result prepare() const;

    QString root;
};

} // namespace OrvoPlatform
