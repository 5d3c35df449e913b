// The VPN entry of the IKEv2 connection as a swanctl connection
// (swanctl.conf(5)): IKEv2 with EAP-MSCHAPv2 toward a certificate-signed
// server, proposals AES256/SHA256/ECP256 for IKE and ESP, a virtual IPv4
// address and a full-tunnel traffic selector. The entry holds no credentials;
// the dial adds the user's EAP identity and secret in a file of its own.
#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace OrvoPlatform {

struct StrongswanEntry
{
    QString name;        // the phone-book name ("ORVO IPsec")
    QString server;      // an IPv4 address in dotted-quad form
    QStringList caFiles; // absolute paths of the CA certificates this connection trusts

    static constexpr const char* kProposals = "aes256-sha256-ecp256";

    // The swanctl name of an entry: lower case, every other character '-'.
    static QString connectionName(const QString& entryName);

    // The connection's section; 87 with the reason for a value that cannot
    // be written (a server that is not a dotted quad, a bad path).
    Result buildConf(QByteArray* text) const;

    // The dial's file: includes the entry's file, adds the EAP identity to the
    // connection and the EAP secret. Both are written in binary form (an exact
    // identity, a 0x secret), so no character of them can change the file.
    static Result buildCredentials(const QString& entryName, const QString& entryFile, const QString& user,
                                   const QString& password, QByteArray* text);
};

} // namespace OrvoPlatform
