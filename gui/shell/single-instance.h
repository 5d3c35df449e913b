// One interface per user. The instance holds a lock file for its whole life
// and listens on a local socket beside it, both in the user's private runtime
// folder and named by user id, so claiming is atomic and one user can never
// block another's. A later start finds the lock taken, asks the holder to come
// forward ("raise\n") and exits.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLockFile;

class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kProbeWaitMs = 300;
    static constexpr int kProbePauseMs = 200;
    static constexpr int kSuccessorProbes = 15;
    // How long a start waits for a lock holder that does not listen yet (it is
    // starting up itself) before it runs without the guard.
    static constexpr int kStartingHolderMs = 3000;

    enum class Claim
    {
        Instance,   // this process is the instance and listens
        Unguarded,  // run, but without the guard (the boot log says why)
        AnotherRuns // the running copy was asked to come forward: exit 0
    };

    explicit SingleInstanceGuard(QObject* parent = nullptr);
    ~SingleInstanceGuard() override;

    // "<private runtime folder>/ORVO-GUI-<uid>"; empty when the folder cannot be had.
    static QString channelPath(QString* error = nullptr);

    // Probes up to `probes` times, kProbePauseMs apart, while another process
    // holds the lock and answers; becomes the instance as soon as it gets the lock.
    Claim claim(int probes);

    // The instance's channel; null unless claim() returned Instance.
    QLocalServer* server() const { return instanceServer; }

    // Closes the channel and lets go of the lock (before a successor starts).
    void release();

private:
    bool listen(const QString& path);
    Claim waitForStartingHolder(const QString& path);
    void askToRaise(const QString& path);

    QLockFile* lock = nullptr;
    QLocalServer* instanceServer = nullptr;
};
