// Where the SSH client programs are, and how our paths and values are quoted on
// their command lines and in the scripts we write for them.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The OpenSSH tool `name` (ssh, ssh-keyscan, ssh-keygen) on the search path; empty when none.
QString probeSshTool(const QString& name);

// Whether an OpenSSH `ssh` client is present.
bool sshAvailable();

// PuTTY's plink: beside the program first, else on the search path; empty when none.
QString plinkPath();

// `text` in single quotes for a POSIX shell ('\'' for a quote inside).
QString shellQuoted(const QString& text);

// A path as one value of an OpenSSH option: in double quotes, with '"' and '\'
// escaped and '%' doubled, so a blank or a token character stays part of the path.
QString sshOptionPath(const QString& path);

// The known-hosts host field: the bare host on port 22, else "[host]:port".
QString knownHostsName(const QString& host, int port);

// The OpenSSH arguments of every run against a user's server: only the pinned
// key in `knownHostsPath` is trusted, and only the password is offered, never an
// agent's or a file's key (an agent with many keys would use up MaxAuthTries, and
// the keys would be shown to whatever server was typed). `keepAlive` adds the
// server-alive probes of long set-up runs.
QStringList openSshArguments(const QString& knownHostsPath, const QString& host, int port,
                             const QString& user, const QString& command, bool keepAlive);

// plink's arguments for the same rules: the pinned fingerprint, the password file, no agent.
QStringList plinkArguments(const QString& fingerprint, const QString& secretPath, const QString& host,
                           int port, const QString& user, const QString& command);

// The client's environment: ours without the agent socket; `askpass` (when set)
// answers OpenSSH's password prompt.
QProcessEnvironment sshClientEnvironment(const QString& askpass = QString());
