// Runs one command line on a stored server (its address and SSH credentials in
// its server file) and hands standard output, exit code and error output to a
// callback. The host key must match the pin; a first key or a changed one goes
// to the host-key prompt, and only a confirmed key is pinned: management never
// re-pins on its own, and the password goes to no unconfirmed host.
#pragma once

#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/ssh-runner.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

class ServerStore;

struct ManagementCredentials
{
    QString host;
    QString user = QStringLiteral("root");
    int port = 22;
    QString password;

    bool usable() const;
};

// The credentials of a server file's profile: "sshUser" "root" unless it is a
// text (an empty text stays empty), "sshPort" as a number or decimal text, 22
// when missing or below 1.
ManagementCredentials managementCredentials(const QJsonObject& profile);

using ManagementCallback = std::function<void(const QString& out, int exitCode, const QString& err)>;
// Shows the user the fingerprints and calls `answer` with the choice, once.
using HostKeyPrompt = std::function<void(const HostKeyQuestion& question, std::function<void(bool)> answer)>;

class ManagementSsh : public QObject
{
    Q_OBJECT
public:
    // Exit codes of our own; the callback gets empty texts with the first two.
    enum Result : int
    {
        NoCredentials = -1,   // no address or password, or an option-like address or user
        NoFingerprint = -2,   // the server showed no usable host key
        KeyNotConfirmed = -3, // a new or changed key the user did not confirm; the error output names both
        NoClient = -4,        // neither plink nor ssh could be started
    };

    // `store` gives the current server file; not owned.
    explicit ManagementSsh(ServerStore* store, QObject* parent = nullptr);

    // Without a prompt, a new or changed key is refused.
    HostKeyPrompt hostKeyPrompt;
    // Auto: plink when present, else OpenSSH.
    SshRunner::Client client = SshRunner::Client::Auto;

    // On the current server file as last chosen; `done` gets the output and exit code 0.
    void sshExec(const QString& command, std::function<void(const QString&, bool)> done);
    // On the file at `path` (the default server file when empty). `quiet` keeps the
    // output out of the log (it may carry keys).
    void sshExecFor(const QString& path, const QString& command, bool quiet, ManagementCallback callback);

private:
    ServerStore* store;
};
