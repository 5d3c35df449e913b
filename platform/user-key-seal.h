// The user-scope data seal: a per-user 32-byte key file and
// XChaCha20-Poly1305 (libsodium), so only the account that sealed a blob can
// open it again. Blob layout: 24-byte nonce, then ciphertext with its 16-byte tag.
#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace OrvoPlatform {

class UserKeySeal
{
public:
    // The key of the calling account: root's is <programDataDir>/private/seal.key,
    // any other user's $XDG_CONFIG_HOME/orvo/seal.key (default ~/.config/orvo).
    UserKeySeal();
    // A key at `keyFile`, for tests that stand in for a second account.
    explicit UserKeySeal(const QString& keyFile);

    const QString& keyFile() const { return keyPath; }

    // Seals `plain` (any bytes, empty included) into `sealed`. The key file is
    // made on first use (32 random bytes, mode 0600, folder 0700). Fails when
    // the key cannot be made or read, or is not a 32-byte file of this user's
    // with no group or other access; the text names the failing step.
    Result sealBlob(const QByteArray& plain, QByteArray* sealed) const;
    // The same as a yes or no with the text in `error`, the form the
    // interface's code and tests use.
    bool seal(const QByteArray& plain, QByteArray* sealed, QString* error = nullptr) const;

    // Opens a blob made by seal() with the same key. A damaged blob, another
    // key's blob or a missing key gives false; nothing is ever made here.
    bool open(const QByteArray& sealed, QByteArray* plain) const;

private:
    QString keyPath;
};

} // namespace OrvoPlatform
