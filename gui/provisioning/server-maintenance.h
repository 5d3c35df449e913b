// The server card's maintenance actions on the current server: look for our
// containers, update the packages (a detached upgrade, then polls until it has
// ended, then the reboot question), reboot, and clear our software. The page
// asks its questions first and calls the confirmed action here; results come
// back as toasts and the reboot question as signals.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

class ServerMaintenance : public QObject
{
    Q_OBJECT
public:
    // Runs one command on the current server; `done` gets the output and success.
    using Exec = std::function<void(const QString& command, std::function<void(const QString&, bool)> done)>;

    static const QString kScanCommand;
    static const QString kClearCommand;
    static const QString kRebootCommand;
    static const QString kUpgradeLaunchCommand;
    static const QString kUpgradePollCommand;

    // The texts of the page's questions.
    struct Question
    {
        QString title;
        QString text;
        QString confirm;
        QString cancel;
    };
    enum class Ask
    {
        Update,
        Reboot,
        Clear,
        RebootAfterUpgrade,
    };
    static Question question(Ask which);

    ServerMaintenance(Exec exec, std::function<bool()> tunnelConnected, QObject* parent = nullptr);

    int pollIntervalMs = 8000;
    int pollLimit = 80; // unfinished polls before the wait gives up

    void scanServer();
    // The confirmed update: launches the upgrade unless one is awaited.
    void updatePackages();
    // The confirmed reboot (also the answer to rebootQuestion); refused while connected.
    void doReboot();
    // The confirmed clear; refused while connected.
    void clearServer();
    void pollUpgradeOnce();

    bool upgradeInProgress() const { return upgrading; }

signals:
    void toast(const QString& text, int durationMs, bool error, bool accent);
    // The upgrade has ended: the page asks whether to reboot now. At most once per upgrade.
    void rebootQuestion();

private:
    void onServerScanned(const QString& out, bool ok);
    void onUpgradeLaunched(bool ok);
    void onUpgradePolled(const QString& out, bool ok);
    void endUpgrade();
    void unreachable();

    Exec exec;
    std::function<bool()> tunnelConnected;
    QTimer* pollTimer = nullptr;
    bool upgrading = false;
    int pollCount = 0;
};
