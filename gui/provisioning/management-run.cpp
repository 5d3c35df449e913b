#include "gui/provisioning/management-run.h"

#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/ssh-run-folder.h"
#include "gui/provisioning/ssh-tools.h"

#include <QPointer>
#include <QProcess>

ManagementRun::ManagementRun(const ManagementCredentials& credentials, const QString& runCommand,
                             bool runQuiet, bool plink, ManagementCallback done, HostKeyPrompt hostKeyPrompt,
                             QObject* parent)
    : QObject(parent), creds(credentials), command(runCommand), quiet(runQuiet), usePlink(plink),
      callback(std::move(done)), prompt(std::move(hostKeyPrompt))
{
}

ManagementRun::~ManagementRun() = default;

void ManagementRun::start()
{
    const QString pin = HostKeyPins::pinned(creds.host);
    OrvoProvisioning::log(
        QStringLiteral("sshmgmt: start host=%1 pin=%2").arg(creds.host, pin.isEmpty() ? "none" : "yes"));
    // plink checks the pin itself; OpenSSH needs the key for its known-hosts file.
    if (usePlink && !pin.isEmpty()) {
        runClient(pin);
        return;
    }
    scan();
}

void ManagementRun::scan()
{
    auto* keyScan = new HostKeyScan(this);
    connect(keyScan, &HostKeyScan::scanned, this, &ManagementRun::onScanned);
    connect(keyScan, &HostKeyScan::failed, this, [this](int, const QString&) {
        OrvoProvisioning::log(QStringLiteral("sshmgmt: no fp from the server"));
        finish({}, ManagementSsh::NoFingerprint, {});
    });
    keyScan->start(creds.host, creds.port);
}

void ManagementRun::onScanned(const HostKey& key)
{
    scanned = key;
    if (HostKeyPins::check(creds.host, key.fingerprint) == HostKeyPins::Verdict::Match) {
        runClient(key.fingerprint);
        return;
    }
    const HostKeyQuestion question{creds.host, HostKeyPins::pinned(creds.host), key.fingerprint};
    OrvoProvisioning::log(QStringLiteral("sshmgmt: host key %1 for %2, asking")
                              .arg(question.isFirstUse() ? "new" : "changed", creds.host));
    if (!prompt) {
        onAnswer(false, key);
        return;
    }
    QPointer<ManagementRun> self(this);
    prompt(question, [self, key](bool trust) {
        if (self) self->onAnswer(trust, key);
    });
}

void ManagementRun::onAnswer(bool trust, const HostKey& key)
{
    if (!trust) {
        const QString pin = HostKeyPins::pinned(creds.host);
        finish({}, ManagementSsh::KeyNotConfirmed,
               QStringLiteral("Host key not confirmed: pinned %1, server shows %2")
                   .arg(pin.isEmpty() ? QStringLiteral("none") : pin, key.fingerprint));
        return;
    }
    HostKeyPins::pin(creds.host, key.fingerprint);
    runClient(key.fingerprint);
}

bool ManagementRun::prepareClient(const QString& fingerprint, QString* program, QStringList* arguments)
{
    QString why;
    folder = std::make_unique<SshRunFolder>();
    const QString secretPath = folder->create(&why) ? folder->writeSecret(creds.password, &why) : QString();
    if (secretPath.isEmpty()) return false;
    if (usePlink) {
        *program = plinkPath();
        process->setProcessEnvironment(sshClientEnvironment());
        *arguments = plinkArguments(fingerprint, secretPath, creds.host, creds.port, creds.user, command);
        return !program->isEmpty();
    }
    const QString askpass = folder->writeAskpass(secretPath, &why);
    const QString knownHosts = askpass.isEmpty()
                                   ? QString()
                                   : folder->writeKnownHosts(QStringLiteral("%1 %2 %3")
                                                                 .arg(knownHostsName(creds.host, creds.port),
                                                                      scanned.type, scanned.key),
                                                             &why);
    if (knownHosts.isEmpty()) return false;
    process->setProcessEnvironment(sshClientEnvironment(askpass));
    *program = probeSshTool(QStringLiteral("ssh"));
    *arguments = openSshArguments(knownHosts, creds.host, creds.port, creds.user, command, false);
    return !program->isEmpty();
}

void ManagementRun::runClient(const QString& fingerprint)
{
    process = new QProcess(this);
    QString program;
    QStringList arguments;
    if (!prepareClient(fingerprint, &program, &arguments)) {
        OrvoProvisioning::log(QStringLiteral("sshmgmt: no client to start"));
        finish({}, ManagementSsh::NoClient, {});
        return;
    }
    connect(process, &QProcess::finished, this, &ManagementRun::onClientFinished);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish({}, ManagementSsh::NoClient, {});
    });
    process->start(program, arguments);
    process->closeWriteChannel();
}

void ManagementRun::onClientFinished(int exitCode)
{
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    const QString err = QString::fromUtf8(process->readAllStandardError());
    process->deleteLater();
    process = nullptr;
    folder.reset();
    const QString shown = quiet ? QStringLiteral("<%1 bytes>").arg(out.size()) : out.left(100);
    OrvoProvisioning::log(
        QStringLiteral("sshmgmt: %1 rc=%2 out=%3").arg(usePlink ? "plink" : "ssh").arg(exitCode).arg(shown));
    // A refused pin: look at the key the server shows now and ask; never re-pin silently.
    if (exitCode != 0 && retry && out.isEmpty() && err.contains(QLatin1String("Host key"))) {
        retry = false;
        scan();
        return;
    }
    finish(out, exitCode, err);
}

void ManagementRun::finish(const QString& out, int exitCode, const QString& err)
{
    folder.reset();
    if (process) {
        process->disconnect(this);
        process->kill();
        process->deleteLater();
        process = nullptr;
    }
    if (callback) {
        ManagementCallback done = std::move(callback);
        callback = nullptr;
        done(out, exitCode, err);
    }
    deleteLater();
}
