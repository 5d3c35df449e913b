// "Clear all logs": empties the application log and has the service empty its
// tunnel log, then checks that both really are empty. The interface never
// writes the service's log itself; the service clears it on its "cleanlogs"
// command. A clearing that did not take reports each reason.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// How the clearing reaches the service; the main window's glue implements it
// over its IPC client.
class ServiceLogSender
{
public:
    virtual ~ServiceLogSender() = default;
    // Sends "cleanlogs". False with the reason when it cannot be sent.
    virtual bool sendCleanLogs(QString* error) = 0;
};

// The clearing question's texts.
struct ClearLogsQuestion
{
    QString title;
    QString text;
    QString confirm;
    QString cancel;
};
ClearLogsQuestion clearLogsQuestion();

// The tunnel log as it stood (size, first bytes).
struct TunnelLogSnapshot
{
    qint64 size = 0;
    QByteArray head;
};

class LogCleaner : public QObject
{
    Q_OBJECT
public:
    // How long the service has to clear its log, and how often we look.
    static constexpr int kServiceWaitMs = 3000;
    static constexpr int kServiceCheckMs = 100;

    // `sender` is not owned and may be null (no service link).
    explicit LogCleaner(ServiceLogSender* sender, QObject* parent = nullptr);

    // One clearing; `finished` follows once (later, never from inside start).
    // A start while one runs is ignored.
    void start();
    bool isRunning() const { return running; }

signals:
    // ok: "Logs have been cleaned up". Otherwise an error text with the reasons.
    void finished(bool ok, const QString& message);

private:
    void clearAppLog();
    void askService();
    void checkService();
    void finish();

    ServiceLogSender* sender;
    QTimer* checkTimer;
    QStringList failures;
    TunnelLogSnapshot tunnelBefore;
    int checksLeft = 0;
    bool running = false;
};
