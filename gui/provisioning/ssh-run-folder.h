// The private folder of one SSH client run, inside the interface's 0700
// per-user folder: the password file (0600), the askpass script that prints it,
// and the known-hosts file of the pinned key. The folder and everything in it go
// when the object does. The password never travels in an environment variable.
#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

class SshRunFolder
{
public:
    SshRunFolder();
    ~SshRunFolder();
    SshRunFolder(const SshRunFolder&) = delete;
    SshRunFolder& operator=(const SshRunFolder&) = delete;

    // False with `error` set when the per-user folder or the run folder cannot be made.
    bool create(QString* error);
    QString path() const;

    // Each returns the file's path, or empty with `error` set.
    QString writeSecret(const QString& secret, QString* error);
    QString writeAskpass(const QString& secretPath, QString* error);
    QString writeKnownHosts(const QString& line, QString* error);

private:
    QString writeFile(const QString& name, const QByteArray& bytes, bool executable, QString* error);

    std::unique_ptr<QTemporaryDir> dir;
};
