/*
 * Runs a real strongSwan responder in the peer half of the two-host lab, so that a client can dial
 * it with throwaway credentials. A start brings up the lab, draws a password, makes the
 * certificates, writes both configuration files, launches charon and then loads the connection
 * through its control socket; later steps read files that earlier ones leave. The client profile
 * repeats the same password and CA text, so it is of use only after a successful start. All
 * generated files live below one temporary folder, whose run subfolder charon sees as /run.
 */
#include "tests/service/backends/ipsec-responder-lab.h"

#include "tests/support/test-environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>

namespace OrvoTest {

namespace {

constexpr const char* kCharon = "/usr/lib/ipsec/charon";
constexpr const char* kSwanctl = "/usr/sbin/swanctl";

// True only when the file opened and the whole text was accepted, so a short write counts as
// failure. The parent folder must exist already: opening a file does not create it.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

int openssl(const QStringList& args, QByteArray* out = nullptr)
{
    return NetLab::run(QStringList{"openssl"} + args, out);
}

} // namespace

IpsecResponderLab::~IpsecResponderLab()
{
    // This body runs before the members are destroyed, so charon is gone before its folder and the
    // lab are.
    stop();
}

bool IpsecResponderLab::prepareHost(QString* why)
{
    for (const char* program : {kCharon, kSwanctl}) {
        if (!QFileInfo(QLatin1String(program)).isExecutable()) {
            *why = QStringLiteral("needs %1 (Debian packages in scripts/packages-ipsec.txt)").arg(program);
            return false;
        }
    }
    if (NetLab::run({"openssl", "version"}) != 0) {
        *why = QStringLiteral("needs openssl");
        return false;
    }
    // Entered last, so a missing program is reported while this process is still in its original
    // network namespace.
    return enterPrivateNetworkNamespace(why);
}

bool IpsecResponderLab::makeCertificates(QString* why)
{
    const QString ext = path("server.ext");
    // The alternative name carries the address the client dials, which is also the id in the
    // connection below. The certificate has to confirm that identity.
    writeFile(ext, QByteArray("subjectAltName=IP:") + NetLab::kPeer4 +
                       "\nextendedKeyUsage=serverAuth,1.3.6.1.5.5.8.2.2\n");
    // The order matters: the third step signs the request of the second with the CA key of the
    // first. The server's key and certificate go straight into folders named as swanctl expects
    // them.
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         path("ca.key"), "-out", path("ca.pem"), "-days", "2", "-subj", "/CN=ORVO Test Responder CA"},
        {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         path("swanctl/private/server.key"), "-out", path("server.csr"), "-subj",
         QStringLiteral("/CN=%1").arg(NetLab::kPeer4)},
        {"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
         "-CAcreateserial", "-days", "2", "-extfile", ext, "-out", path("swanctl/x509/server.pem")},
    };
    for (const QStringList& step : steps) {
        QByteArray out;
        if (openssl(step, &out) != 0) {
            *why = QStringLiteral("openssl %1 failed: %2").arg(step.first(), QString::fromLocal8Bit(out));
            return false;
        }
    }
    QFile ca(path("ca.pem"));
    if (!ca.open(QIODevice::ReadOnly)) return false;
    caPem = QString::fromLatin1(ca.readAll());
    // QFile::copy does not replace an existing file, so this step counts on a fresh folder.
    return QFile::copy(path("ca.pem"), path("swanctl/x509ca/ca.pem"));
}

bool IpsecResponderLab::writeConfig(QString* why)
{
    // The paths are those charon sees inside its own mount namespace: /run/charon.vici there is
    // run/charon.vici in the temporary folder outside. kernel-libipsec does the ESP work in user
    // space.
    const QByteArray charonConf =
        "charon {\n"
        "  load = random nonce openssl pem pkcs1 pkcs8 x509 revocation constraints pubkey kdf hmac sha1 sha2 "
        "md5 aes gmp kernel-libipsec kernel-netlink socket-default vici eap-identity eap-mschapv2 attr\n"
        "  filelog {\n    responder {\n      path = /run/charon.log\n      default = 1\n"
        "      flush_line = yes\n    }\n  }\n"
        "  syslog {\n    daemon {\n      default = -1\n    }\n  }\n"
        "  plugins {\n    vici {\n      socket = unix:///run/charon.vici\n    }\n  }\n"
        "}\n"
        "swanctl {\n  load = random nonce openssl pem pkcs1 pkcs8 x509 revocation constraints pubkey\n}\n";
    // encap = yes forces ESP into UDP, the form kernel-libipsec handles. The arguments are filled
    // in by one call, so a percent sign in a value is not expanded again, and %any stays as it is
    // because no digit follows the sign.
    const QByteArray swanctlConf =
        QStringLiteral("connections {\n  %1 {\n    version = 2\n    proposals = %2\n"
                       "    pools = pool4\n    encap = yes\n"
                       "    local {\n      auth = pubkey\n      certs = server.pem\n"
                       "      id = %3\n    }\n"
                       "    remote {\n      auth = eap-mschapv2\n      eap_id = %any\n    }\n"
                       "    children {\n      net {\n        local_ts = 0.0.0.0/0\n"
                       "        esp_proposals = %2\n      }\n    }\n  }\n}\n"
                       "pools {\n  pool4 {\n    addrs = %4\n    dns = %5\n  }\n}\n"
                       "secrets {\n  eap-user {\n    id = %6\n    secret = \"%7\"\n  }\n}\n")
            .arg(kConnection, "aes256-sha256-ecp256", NetLab::kPeer4, kPool, kBehind, kUser, password)
            .toLatin1();
    if (writeFile(path("run/strongswan.conf"), charonConf) &&
        writeFile(path("swanctl/swanctl.conf"), swanctlConf))
        return true;
    *why = QStringLiteral("cannot write the responder's configuration");
    return false;
}

bool IpsecResponderLab::start(QString* why)
{
    if (!lab.start(why)) return false;
    // Id128 gives 32 hex digits without braces or dashes; 16 of them make a password that needs no
    // escaping inside the quoted secret. It must be set before writeConfig() puts it there.
    password = QUuid::createUuid().toString(QUuid::Id128).left(16);
    // Neither openssl nor writeFile() creates folders, so these have to exist first.
    for (const char* d : {"run", "swanctl/x509", "swanctl/x509ca", "swanctl/private"})
        QDir().mkpath(path(QLatin1String(d)));
    if (!makeCertificates(why) || !writeConfig(why)) return false;
    if (lab.runInPeer({"ip", "addr", "add", QString(kBehind) + "/32", "dev", "lo"}) != 0) {
        *why = QStringLiteral("cannot add %1 behind the responder").arg(kBehind);
        return false;
    }
    // Its own mount namespace with its run folder on /run: its pid file and
    // socket never meet another charon.
    charon =
        lab.startInPeer({"unshare", "--mount", "--propagation", "private", "sh", "-c",
                         "mount --bind \"$0\" /run && exec env STRONGSWAN_CONF=/run/strongswan.conf \"$1\"",
                         path("run"), kCharon});
    // The socket shows up in the shared run folder once charon has opened it, so its presence is
    // the sign that swanctl can connect.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path("run/charon.vici"))) {
        if (t.elapsed() > 10000 || charon->state() != QProcess::Running) {
            *why = QStringLiteral("the responder's charon did not start: %1")
                       .arg(QString::fromLocal8Bit(charon->readAll()));
            return false;
        }
        QThread::msleep(20);
    }
    QByteArray out;
    // swanctl runs outside charon's mount namespace and so names the same socket by its outside
    // path. A socket in the file system can be reached from another network namespace. With
    // --noprompt it cannot stop to ask for a passphrase.
    const int rc = NetLab::run({"env", "STRONGSWAN_CONF=" + path("run/strongswan.conf"), kSwanctl,
                                "--load-all", "--noprompt", "--file", path("swanctl/swanctl.conf"), "--uri",
                                "unix://" + path("run/charon.vici")},
                               &out);
    if (rc != 0)
        *why = QStringLiteral("the responder did not load its configuration: %1")
                   .arg(QString::fromLocal8Bit(out));
    return rc == 0;
}

void IpsecResponderLab::stop()
{
    // Makes a second call harmless, as when the destructor follows an explicit stop().
    if (!charon) return;
    charon->kill();
    charon->waitForFinished(5000);
    delete charon;
    charon = nullptr;
}

// The exit status is dropped, so a caller sees a failed command only by what its output lacks.
QByteArray IpsecResponderLab::swanctl(const QStringList& args) const
{
    QByteArray out;
    NetLab::run(QStringList{"env", "STRONGSWAN_CONF=" + dir.filePath("run/strongswan.conf"), kSwanctl} +
                    args + QStringList{"--uri", "unix://" + dir.filePath("run/charon.vici")},
                &out);
    return out;
}

bool IpsecResponderLab::hasSession() const
{
    // An IKE SA still being negotiated is listed in another state and does not count. A swanctl
    // that gets no answer also yields false.
    return swanctl({"--list-sas", "--ike", kConnection}).contains("ESTABLISHED");
}

int IpsecResponderLab::charonsUsing(const QString& runFolder)
{
    int count = 0;
    // A mountinfo line gives the source path and then the mount point, so for /tmp/x/run the text
    // sought is " /tmp/x/run /run ". The outer spaces keep longer paths from matching.
    const QByteArray bound = ' ' + QFile::encodeName(runFolder) + " /run ";
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile comm("/proc/" + pid + "/comm"), mounts("/proc/" + pid + "/mountinfo");
        // Entries of /proc that are not processes have no comm file and drop out here.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "charon") continue;
        if (mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(bound)) ++count;
    }
    return count;
}

void IpsecResponderLab::terminateSessions() const
{
    swanctl({"--terminate", "--ike", kConnection, "--timeout", "5"});
}

OrvoProto::InterfaceConfig IpsecResponderLab::clientProfile() const
{
    OrvoProto::InterfaceConfig p;
    p.protocol = QStringLiteral("ipsec");
    p.serverIpv4AddrIn = NetLab::kPeer4;
    p.ipsecUser = kUser;
    p.ipsecPass = password;
    // Works on a copy: caPem keeps the line ends openssl wrote.
    p.ipsecCaCert = QString(caPem).replace("\n", "\r\n");
    p.primaryDnsServer = kBehind;
    p.killSwitchEnabled = true;
    return p;
}

} // namespace OrvoTest
