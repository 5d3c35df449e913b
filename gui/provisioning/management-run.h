// One management command: host-key check, client run, at most one host-key
// retry after plink refuses the pin, then one callback. Deletes itself.
#pragma once

#include "gui/provisioning/host-key-scan.h"
#include "gui/provisioning/management-ssh.h"

#include <QObject>

#include <memory>

class QProcess;
class SshRunFolder;

class ManagementRun : public QObject
{
    Q_OBJECT
public:
    ManagementRun(const ManagementCredentials& credentials, const QString& command, bool quiet, bool usePlink,
                  ManagementCallback callback, HostKeyPrompt prompt, QObject* parent);
    ~ManagementRun() override;

    void start();

private:
    void scan();
    void onScanned(const HostKey& key);
    void onAnswer(bool trust, const HostKey& key);
    void runClient(const QString& fingerprint);
    bool prepareClient(const QString& fingerprint, QString* program, QStringList* arguments);
    void onClientFinished(int exitCode);
    void finish(const QString& out, int exitCode, const QString& err);

    ManagementCredentials creds;
    QString command;
    bool quiet;
    bool usePlink;
    bool retry = true;
    ManagementCallback callback;
    HostKeyPrompt prompt;
    HostKey scanned;
    QProcess* process = nullptr;
    std::unique_ptr<SshRunFolder> folder;
};
