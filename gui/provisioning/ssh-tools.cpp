/*
 * Finds the ssh and plink programs and builds their argument lists and environment. SshRunner
 * picks a client with the lookups, then combines one argument builder with sshClientEnvironment().
 * The functions keep no state and start no process.
 */
#include "gui/provisioning/ssh-tools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QString probeSshTool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

bool sshAvailable()
{
    return !probeSshTool(QStringLiteral("ssh")).isEmpty();
}

QString plinkPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/plink");
    if (QFileInfo(beside).isExecutable()) return beside;
    return QStandardPaths::findExecutable(QStringLiteral("plink"));
}

QString shellQuoted(const QString& text)
{
    QString quoted = text;
    // A quote cannot be escaped inside single quotes, so the string is closed, \' added and the
    // string reopened: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString sshOptionPath(const QString& path)
{
    QString escaped = path;
    // Backslashes go first; done after the quotes, this would double the backslash that escapes
    // each quote.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString knownHostsName(const QString& host, int port)
{
    return port == 22 ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
}

QStringList openSshArguments(const QString& knownHostsPath, const QString& host, int port,
                             const QString& user, const QString& command, bool keepAlive)
{
    // With strict checking ssh refuses a key that is not in the file instead of asking. One prompt
    // means a wrong password fails at once rather than being sent again.
    QStringList arguments = {"-p", QString::number(port),
                             "-o", "StrictHostKeyChecking=yes",
                             "-o", "UserKnownHostsFile=" + sshOptionPath(knownHostsPath),
                             "-o", "GlobalKnownHostsFile=none",
                             "-o", "IdentitiesOnly=yes",
                             "-o", "IdentityFile=none",
                             "-o", "PubkeyAuthentication=no",
                             "-o", "PreferredAuthentications=password,keyboard-interactive",
                             "-o", "ConnectTimeout=20",
                             "-o", "NumberOfPasswordPrompts=1"};
    // Four unanswered probes 15 seconds apart end a dead connection after about a minute.
    if (keepAlive)
        arguments << "-o"
                  << "ServerAliveInterval=15"
                  << "-o"
                  << "ServerAliveCountMax=4";
    // The host must follow the options: ssh takes what comes after it as the remote command.
    arguments << "-l" << user << host << command;
    return arguments;
}

QStringList plinkArguments(const QString& fingerprint, const QString& secretPath, const QString& host,
                           int port, const QString& user, const QString& command)
{
    // -batch makes plink fail rather than wait for an answer at a prompt.
    return {"-ssh", "-batch",  "-noagent", "-hostkey", fingerprint,           "-l",
            user,   "-pwfile", secretPath, "-P",       QString::number(port), host,
            command};
}

QProcessEnvironment sshClientEnvironment(const QString& askpass)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("SSH_AUTH_SOCK"));
    if (!askpass.isEmpty()) {
        env.insert(QStringLiteral("SSH_ASKPASS"), askpass);
        // "force" makes ssh call the askpass program even when a terminal is present.
        env.insert(QStringLiteral("SSH_ASKPASS_REQUIRE"), QStringLiteral("force"));
    }
    return env;
}
