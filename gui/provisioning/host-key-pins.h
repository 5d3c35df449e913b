// The pinned SSH host keys: one fingerprint per server address, under the
// setting "mgmtHostKey/<address>". A key is pinned only after the user confirmed
// it; the set-up run and management both check against the pin and never re-pin
// on their own.
#pragma once

#include <QString>

struct HostKeyQuestion
{
    QString host;
    QString pinnedFingerprint;  // empty on first use
    QString scannedFingerprint; // what the server shows now

    bool isFirstUse() const { return pinnedFingerprint.isEmpty(); }
};

namespace HostKeyPins {

enum class Verdict
{
    Match,
    FirstUse,
    Changed,
};

QString pinned(const QString& host);
void pin(const QString& host, const QString& fingerprint);
Verdict check(const QString& host, const QString& fingerprint);

} // namespace HostKeyPins
