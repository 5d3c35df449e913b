/*
 * Makes a temporary folder for one SSH run and writes the files the client reads there: the
 * secret, the helper that prints it and the known host line. create() must succeed before any
 * write, because writeFile uses the folder without a test. QTemporaryDir deletes the folder with
 * its contents, so this object has to outlive the client.
 */
#include "gui/provisioning/ssh-run-folder.h"

#include "gui/provisioning/ssh-tools.h"
#include "platform/user-temp-dir.h"

#include <QFile>
#include <QTemporaryDir>

// Deleting the folder object needs the complete QTemporaryDir type, which is included here.
SshRunFolder::SshRunFolder() = default;
SshRunFolder::~SshRunFolder() = default;

bool SshRunFolder::create(QString* error)
{
    const QString base = OrvoPlatform::userTempDir(error);
    if (base.isEmpty()) return false;
    dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/ssh-XXXXXX"));
    if (dir->isValid()) return true;
    *error = QStringLiteral("cannot create a run folder in %1").arg(base);
    dir.reset();
    return false;
}

QString SshRunFolder::path() const
{
    return dir ? dir->path() : QString();
}

QString SshRunFolder::writeFile(const QString& name, const QByteArray& bytes, bool executable, QString* error)
{
    const QString file = dir->filePath(name);
    QFile out(file);
    // Narrow the mode before the content goes in.
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable) mode |= QFileDevice::ExeOwner;
    // The order matters: each step runs only if the one before it succeeded, and the flush brings
    // out a failed write before the path is returned.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !out.setPermissions(mode) ||
        out.write(bytes) != bytes.size() || !out.flush()) {
        *error = QStringLiteral("cannot write %1").arg(file);
        return {};
    }
    return file;
}

QString SshRunFolder::writeSecret(const QString& secret, QString* error)
{
    return writeFile(QStringLiteral("secret"), secret.toUtf8() + '\n', false, error);
}

QString SshRunFolder::writeAskpass(const QString& secretPath, QString* error)
{
    // ssh runs the helper with the prompt as its argument and reads one line.
    const QString script = QStringLiteral("#!/bin/sh\nexec cat %1\n").arg(shellQuoted(secretPath));
    return writeFile(QStringLiteral("askpass"), script.toUtf8(), true, error);
}

QString SshRunFolder::writeKnownHosts(const QString& line, QString* error)
{
    return writeFile(QStringLiteral("known_hosts"), line.toUtf8() + '\n', false, error);
}
