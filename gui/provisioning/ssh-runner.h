// One set-up conversation with the user's server: scan and check its host key
// against the pin (asking the user on a first or changed key), start ssh or
// plink with only that key trusted, send the checked header lines and
// orvo-install.sh to a remote `bash -s`, relay the output line by line and take
// the single "ORVOCONFIG:" result line. Ends in exactly one of succeeded/failed.
#pragma once

#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/host-key-scan.h"

#include <QObject>
#include <QProcess>
#include <QStringDecoder>

#include <memory>

class QTimer;
class SshRunFolder;

// orvo-install.sh beside the program, as UTF-8; empty when it cannot be read.
QString readInstallScript(const QString& path = QString());
QString installScriptPath();

class SshRunner : public QObject
{
    Q_OBJECT
public:
    enum class Client
    {
        Auto, // OpenSSH when `ssh` is on the path, else plink
        OpenSsh,
        Plink,
    };

    explicit SshRunner(QObject* parent = nullptr);
    ~SshRunner() override;

    // Set by the owner before start().
    QString envExtra; // extra header lines, checked by SetupHeader
    QString scriptPath = installScriptPath();
    Client client = Client::Auto;
    int silenceMs = 660000; // the client is killed after this long without output

    // A runner serves one run.
    void start(const QString& host, int port, const QString& user, const QString& secret,
               const QString& role);
    // The user's answer to hostKeyQuestion: true pins the shown key and goes on.
    void answerHostKey(bool trust);
    // Ends the run at any step; failed(…, Cancelled) follows.
    void cancel();

    // The client of the run while it runs, else null.
    QProcess* clientProcess() const { return process; }
    // The fingerprint the client was started with.
    QString fingerprint() const { return hostKey.fingerprint; }

signals:
    void logLine(const QString& line);
    void succeeded(const QString& configJson);
    void failed(const QString& reason, int code);
    // A first or changed key: the run waits for answerHostKey().
    void hostKeyQuestion(const HostKeyQuestion& question);

private:
    void onHostKey(const HostKey& key);
    void spawn();
    bool prepareOpenSsh(QStringList* arguments, QString* error);
    bool preparePlink(QString* program, QStringList* arguments, QString* error);
    void onStarted();
    void onOutput(const QByteArray& chunk, QStringDecoder& decoder);
    void takeLine(const QString& line);
    void show(const QString& line);
    void onFinished(int exitCode);
    void onSilence();
    void fail(const QString& reason, int code);
    void endClient();

    QProcess* process = nullptr;
    HostKeyScan* scan = nullptr;
    QTimer* silenceTimer = nullptr;
    std::unique_ptr<SshRunFolder> folder;
    QStringDecoder outDecoder{QStringDecoder::Utf8};
    QStringDecoder errDecoder{QStringDecoder::Utf8};
    bool ended = false;
    bool killed = false;
    bool cancelled = false;
    bool awaitingAnswer = false;
    QString host;
    int port = 22;
    QString user;
    QString secret;
    QString header;
    QString script;
    QString buffer;             // output not yet ended by a line feed, at most one line cap
    qsizetype scanned = 0;      // the part of `buffer` already searched for a line feed
    qsizetype droppedChars = 0; // of the current line, past the cap
    qsizetype shownChars = 0;   // emitted through logLine so far
    int progressAfterCap = 0;
    QString lastLine;
    QString payload;
    HostKey hostKey;
};
