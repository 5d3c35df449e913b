/*
 * Runs a local HTTPS server for subscription tests and talks to it through files. start() makes a
 * throwaway CA and server certificate with openssl, launches the Python script on the site folder
 * and reads the chosen port from its first output line; url() needs that port. serve() and
 * clearRoutes() change what the server answers by writing files under site/routes, and events()
 * reads back the log it leaves in the same site folder. start() must therefore succeed before the
 * other calls mean anything, and stop() or the destructor ends the process.
 */
#include "tests/gui/profiles/subscription-provider.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace {

// True only for a program that started, ended by itself within 60 seconds and returned 0; a
// missing program, a timeout, a crash and an error code all give false.
bool run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Replaces the whole file; a short write counts as failure. The folder must already exist.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeCertificates(const QString& pki)
{
    const QString ec = "ec:" + pki + "/curve.pem";
    return QDir().mkpath(pki) &&
           run("openssl", {"ecparam", "-name", "prime256v1", "-out", pki + "/curve.pem"}) &&
           run("openssl", {"req", "-x509", "-newkey", ec, "-nodes", "-days", "2", "-subj", "/CN=ORVO test CA",
                           "-keyout", pki + "/ca.key", "-out", pki + "/ca.pem"}) &&
           run("openssl", {"req", "-newkey", ec, "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                           pki + "/server.key", "-out", pki + "/server.csr"}) &&
           writeBytes(pki + "/ext.cnf", "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n") &&
           run("openssl",
               {"x509", "-req", "-in", pki + "/server.csr", "-CA", pki + "/ca.pem", "-CAkey", pki + "/ca.key",
                "-CAcreateserial", "-days", "2", "-extfile", pki + "/ext.cnf", "-out", pki + "/server.pem"});
}

} // namespace

SubscriptionProvider::~SubscriptionProvider()
{
    stop();
}

bool SubscriptionProvider::start(const QString& folder, const QString& script, QString* why)
{
    const QString pki = folder + "/pki";
    if (!makeCertificates(pki)) {
        *why = QStringLiteral("openssl could not make the test certificates");
        return false;
    }
    // Starts from the default configuration and replaces its CA list, so a connection using tls()
    // accepts this run's CA and no public one.
    tls_ = QSslConfiguration::defaultConfiguration();
    tls_.setCaCertificates(QSslCertificate::fromPath(pki + "/ca.pem"));
    site_ = folder + "/site";
    // Must exist before serve(), which writes files into it without creating it.
    QDir().mkpath(site_ + "/routes");
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) {
        *why = QStringLiteral("python3 is needed");
        return false;
    }
    // Has to be set before start(), since it runs in the child just before the program is loaded.
    // It also covers a test that crashes and never gets to the destructor.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }); // never outlives the test
    process_.start(python, {script, site_, pki + "/server.pem", pki + "/server.key"});
    // The first output is the sign that the server is ready, so waiting for it replaces a fixed
    // delay.
    if (!process_.waitForStarted() || !process_.waitForReadyRead(20000)) {
        *why = QStringLiteral("the provider did not start: ") + process_.readAllStandardError();
        return false;
    }
    // Text that is no number turns into 0, which the next line treats as failure.
    port_ = process_.readLine().trimmed().toInt();
    if (port_ <= 0) *why = QStringLiteral("the provider named no port");
    return port_ > 0;
}

// Does nothing when the process is not running, so the destructor may follow an explicit stop().
// Waiting after kill() lets the process end before the QProcess object is destroyed.
void SubscriptionProvider::stop()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
}

QString SubscriptionProvider::url(const QString& route, const QString& scheme) const
{
    // The route and the token go in through one arg() call, so a percent sequence inside the route
    // is not taken for the token's place.
    return QStringLiteral("%1://127.0.0.1:%2/sub/%3?token=%4").arg(scheme).arg(port_).arg(route, kToken);
}

void SubscriptionProvider::serve(const QString& route, const QByteArray& body, const QByteArray& userInfo)
{
    const QString base = routeFile(route);
    writeBytes(base + ".body", body);
    // Removed first, so a route served again without userInfo does not keep the usage header of
    // the earlier call.
    QFile::remove(base + ".userinfo");
    if (!userInfo.isEmpty()) writeBytes(base + ".userinfo", userInfo);
}

QString SubscriptionProvider::routeFile(const QString& route) const
{
    return site_ + "/routes/sub_" + route;
}

void SubscriptionProvider::clearRoutes()
{
    QDir(site_ + "/routes").removeRecursively();
    // The empty folder is put back at once so that serve() can go on writing.
    QDir().mkpath(site_ + "/routes");
}

QList<QJsonObject> SubscriptionProvider::events() const
{
    QFile file(site_ + "/events.log");
    QList<QJsonObject> out;
    // No log yet means no events, not an error.
    if (!file.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The piece after the final newline is empty and must not become an event.
        if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

void SubscriptionProvider::clearEvents()
{
    QFile::remove(site_ + "/events.log");
}
