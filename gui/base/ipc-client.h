// The interface's end of the service's control pipe: sends the four commands
// the interface uses, turns each frame that arrives into a signal, and keeps
// the pipe up: a lost or unreachable pipe is reported once as a tunnel down
// with attempt -1, then probed again after 3 s, with a start of the service
// when nothing answers, and connected again. The only place in the interface
// that speaks JSON to the service.
//
// Before anything is sent, the process serving the pipe must be root or this
// user (a console service the user started); any other is refused and taken
// as a lost pipe. A frame longer than 1 MiB drops the connection.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class InterfaceState;
class QLocalSocket;
class ServiceControl;

namespace OrvoProto {
class FrameReader;
}

class IpcClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryDelayMs = 3000;
    static constexpr int kProbeTimeoutMs = 400;

    // No parent: the main window holds its client by value.
    IpcClient();
    ~IpcClient() override;

    // Where the activation numbers come from (not owned); without one the
    // client counts on its own from 0.
    void setAttemptSource(InterfaceState* state) { attemptSource = state; }
    // How the retry step and the elevated start reach the machine (not owned).
    void setServiceControl(ServiceControl* control) { serviceControl = control; }
    // Receives the boot-log lines ("ipc: ..."); none by default.
    std::function<void(const QString&)> bootLogSink;

    // (Re)connects: a new socket and frame reader replace the old ones.
    void connectToService();
    // Connected to a server that passed the credentials check.
    bool isConnected() const;
    // The number of the last activate.
    int attempt() const;

    // Sends the profile stored in a (possibly sealed) server file.
    void activateFile(const QString& configPath);
    // Sends `config` plus "type" and the next attempt number; the number is
    // used up even when nothing can be sent.
    void activateJson(const QJsonObject& config);
    // The same frame with a number the caller drew itself.
    void sendActivate(const QJsonObject& config, int attempt);
    // Each sent only while connected, else dropped.
    void deactivate();
    void requestStatus();
    void quit();
    // Has the service empty its logs. False with the reason while the pipe is
    // not connected or the frame did not go out; what the service then did
    // is for the caller to look at.
    bool cleanLogs(QString* error);

    // One incoming frame.
    void handleFrame(const QByteArray& line);

    // The elevated "--install-start" of the service program beside the
    // interface; true when it was launched.
    bool runasInstallStart();
    // The retry step's start: nothing but a log line for an installed service,
    // else the portable "--console" start of the program beside the interface.
    void spawnService();
    // This interface (or the one it succeeded, see kOwnServiceEnv) started the
    // portable service it talks to, so the service is its to end.
    bool ownsService() const { return ownService; }
    void setOwnsService(bool owns) { ownService = owns; }
    // Set for a restarted successor whose predecessor started the service.
    static constexpr char kOwnServiceEnv[] = "ORVO_OWN_PORTABLE_SERVICE";

signals:
    void tunnelUp(const QString& info, int attempt);
    void tunnelDown(int attempt);
    void tunnelFailed(const QString& reason, int attempt);
    void statusUpdated(const QJsonObject& status);
    void logLine(const QString& line);

private:
    void onConnected();
    void onReadyRead();
    void serviceDown();
    void doServiceDown();
    void onRetryTimer();
    void send(const QJsonObject& frame);
    void dropConnection();
    void boot(const char* line) const;
    void boot(const QString& line) const;

    QPointer<QLocalSocket> socket;
    OrvoProto::FrameReader* reader = nullptr;
    bool downMark = false;
    bool peerTrusted = false;
    bool ownService = false;
    int ownAttempt = 0;
    InterfaceState* attemptSource = nullptr;
    ServiceControl* serviceControl = nullptr;
};
