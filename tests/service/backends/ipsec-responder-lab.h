// A strongSwan IKEv2 responder for end-to-end tests: the two-host lab with a
// charon instance of its own in the peer namespace (user-space ESP, as this
// kernel has no ESP), a test CA and server certificate made at test time with
// openssl, one EAP-MSCHAPv2 user, a virtual IPv4 pool, and an address behind
// it to ping. Documentation addresses only.
#pragma once

#include "common/interface-config.h"
#include "tests/support/net-lab.h"

#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace OrvoTest {

class IpsecResponderLab
{
public:
    static constexpr const char* kBehind = "203.0.113.1"; // on the responder's loopback, also its DNS
    static constexpr const char* kPool = "198.51.100.64/28";
    static constexpr const char* kUser = "alice";
    static constexpr const char* kConnection = "rw";

    IpsecResponderLab() = default;
    IpsecResponderLab(const IpsecResponderLab&) = delete;
    IpsecResponderLab& operator=(const IpsecResponderLab&) = delete;
    ~IpsecResponderLab();

    // For initTestCase: checks for charon, swanctl and openssl, then enters
    // the test's private namespace; false with the reason to skip otherwise.
    static bool prepareHost(QString* why);
    // From inside the test's private namespace: lab, certificates, responder.
    bool start(QString* why);
    void stop();

    // A profile that reaches the responder (CA text in PEM with CRLF line ends).
    OrvoProto::InterfaceConfig clientProfile() const;
    // swanctl against the responder; its output.
    QByteArray swanctl(const QStringList& args) const;
    // The responder's IKE_SAs of the connection, as swanctl lists them.
    bool hasSession() const;
    // The responder ends every session: a DELETE goes to the client.
    void terminateSessions() const;
    // charon processes whose private /run is `runFolder`.
    static int charonsUsing(const QString& runFolder);

    NetLab lab;
    QString password;
    QString caPem;

private:
    bool makeCertificates(QString* why);
    bool writeConfig(QString* why);
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QProcess* charon = nullptr;
};

} // namespace OrvoTest
