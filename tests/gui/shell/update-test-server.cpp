/*
 * Runs a local HTTPS server for the update tests, with certificates made on the spot. start() must
 * come first: it creates the folders, has openssl issue a CA and a server certificate, launches a
 * Python process, and builds a TLS configuration around that CA. The process reports its port on
 * standard output, and url() depends on it. After that the two sides meet in files: the serve
 * functions write into the served folder, and requests() reads the log whose path the process was
 * given.
 */
#include "tests/gui/shell/update-test-server.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>

namespace {

const char kExtensions[] = "[server]\n"
                           "basicConstraints=CA:FALSE\n"
                           "keyUsage=critical,digitalSignature\n"
                           "extendedKeyUsage=serverAuth\n"
                           "subjectAltName=IP:127.0.0.1\n";

// An existing file is replaced, so serving a name twice leaves the later content. A short write
// counts as failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The command must not be empty, and why must point to a string. Error output is merged in, so the
// message includes what openssl printed.
bool run(const QStringList& command, QString* why)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    // The exit status is tested besides the code, because the code means nothing after a crash.
    // Running past 60 seconds fails too.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    *why =
        QStringLiteral("'%1' failed: %2").arg(command.join(' '), QString::fromLocal8Bit(process.readAll()));
    return false;
}

} // namespace

UpdateTestServer::~UpdateTestServer()
{
    if (server.state() == QProcess::NotRunning) return;
    server.closeWriteChannel(); // the server ends when its input closes
    if (!server.waitForFinished(5000)) {
        server.kill();
        // Collects the killed process, so the QProcess is not destroyed while its child still
        // runs.
        server.waitForFinished(5000);
    }
}

bool UpdateTestServer::start(QString* why)
{
    if (!dir.isValid() || !QDir().mkpath(path(QStringLiteral("pki"))) ||
        !QDir().mkpath(path(QStringLiteral("served")))) {
        *why = QStringLiteral("no folder for the update test server");
        return false;
    }
    // The order matters: the server is started with the certificate and key files that makePki
    // writes.
    if (!makePki(why) || !launch(why)) return false;
    trust = QSslConfiguration::defaultConfiguration();
    // This replaces the default authorities instead of adding to them. fromPath returns an empty
    // list for a file it cannot read, which the count below catches.
    trust.setCaCertificates(QSslCertificate::fromPath(path(QStringLiteral("pki/ca.crt"))));
    if (trust.caCertificates().size() == 1) return true;
    *why = QStringLiteral("the test CA did not load");
    return false;
}

bool UpdateTestServer::makePki(QString* why)
{
    const QString pki = path(QStringLiteral("pki")) + QLatin1Char('/');
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    // The chain stops at the first failure, with why set by the openssl step that failed. Each
    // step needs the files before it: the CA signs the server's request using the extensions file.
    // -nodes leaves the keys unencrypted, so nothing asks for a passphrase.
    return writeFile(pki + "ext.cnf", kExtensions) &&
           run(QStringList{"openssl", "req", "-x509"} + ec +
                   QStringList{"-keyout", pki + "ca.key", "-out", pki + "ca.crt", "-days", "2", "-subj",
                               "/CN=orvo-update-test-ca", "-addext", "basicConstraints=critical,CA:TRUE",
                               "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
               why) &&
           run(QStringList{"openssl", "req"} + ec +
                   QStringList{"-keyout", pki + "server.key", "-out", pki + "server.csr", "-subj",
                               "/CN=127.0.0.1"},
               why) &&
           run({"openssl", "x509", "-req", "-in", pki + "server.csr", "-CA", pki + "ca.crt", "-CAkey",
                pki + "ca.key", "-CAcreateserial", "-out", pki + "server.crt", "-days", "2", "-extfile",
                pki + "ext.cnf", "-extensions", "server"},
               why);
}

bool UpdateTestServer::launch(QString* why)
{
    // Errors go to the test's own output, which leaves standard output for the port line.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("python3"),
                 {QStringLiteral(ORVO_UPDATE_SERVER), path(QStringLiteral("served")),
                  path(QStringLiteral("pki/server.crt")), path(QStringLiteral("pki/server.key")),
                  path(QStringLiteral("server.log"))});
    if (!server.waitForStarted(10000)) {
        *why = QStringLiteral("python3 did not start: %1").arg(server.errorString());
        return false;
    }
    // Data may arrive in pieces, so this waits for a complete line. It also ends after 20 seconds
    // without data or when the process exits.
    while (!server.canReadLine() && server.waitForReadyRead(20000)) {
    }
    // An empty or non-numeric line becomes 0, so silence and garbage fail the same check.
    port = server.readLine().trimmed().toInt();
    if (port <= 0) *why = QStringLiteral("the update test server did not report its port");
    return port > 0;
}

QString UpdateTestServer::url(const QString& name) const
{
    return QStringLiteral("https://127.0.0.1:%1/%2").arg(port).arg(name);
}

bool UpdateTestServer::serve(const QString& name, const QByteArray& data)
{
    return writeFile(path(QStringLiteral("served/") + name), data);
}

bool UpdateTestServer::serveEndless(const QString& name, const QByteArray& statedLength)
{
    return writeFile(path(QStringLiteral("served/") + name + QStringLiteral(".endless")), statedLength);
}

bool UpdateTestServer::serveManifest(const QString& version, const QString& download, const QString& digest,
                                     const QString& notes, const QString& name)
{
    // The top-level url is a decoy: a reader that ignored the linux entry would go to the wrong
    // host. All four values are filled in by one arg() call, so a "%1" inside the notes stays as
    // it is. They are not escaped and must not contain quotes or backslashes.
    const QByteArray manifest =
        QStringLiteral(R"({"version":"%1","notes":"%4","url":"https://wrong.example/x",)"
                       R"("linux":{"url":"%2","sha256":"%3"}})")
            .arg(version, download, digest, notes)
            .toUtf8();
    return serve(name, manifest);
}

QStringList UpdateTestServer::requests() const
{
    QFile file(path(QStringLiteral("server.log")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Skipping empty parts drops the piece after the final newline, so a log with one line gives
    // one entry.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void UpdateTestServer::clearRequests()
{
    QFile::remove(path(QStringLiteral("server.log")));
}
