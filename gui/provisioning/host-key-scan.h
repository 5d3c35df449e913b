// Fetches a server's SSH host key with ssh-keyscan and takes its SHA-256
// fingerprint, the form ssh-keygen -l prints. When no key comes back, a TCP
// connection tells a refused or closed port (302) from a silent address (305).
#pragma once

#include <QObject>
#include <QString>

class QProcess;
class QTcpSocket;

struct HostKey
{
    QString type;        // ssh-ed25519, ecdsa-sha2-nistp256 or ssh-rsa
    QString key;         // Base64 public key blob
    QString fingerprint; // "SHA256:" + unpadded Base64 of the blob's SHA-256

    bool isNull() const { return key.isEmpty(); }
};

// The preferred key of ssh-keyscan's output: ed25519 over ECDSA over RSA,
// whatever the line order; the first line of each type counts.
HostKey chooseHostKey(const QString& keyscanOutput);

// "SHA256:..." of a Base64 key blob; empty when the text is no Base64.
QString hostKeyFingerprint(const QString& base64Key);

class HostKeyScan : public QObject
{
    Q_OBJECT
public:
    explicit HostKeyScan(QObject* parent = nullptr);

    // Ends in exactly one of the two signals.
    void start(const QString& host, int port);
    // Stops a scan under way; no signal follows.
    void abort();

    int probeTimeoutMs = 6000;

signals:
    void scanned(const HostKey& key);
    void failed(int code, const QString& reason);

private:
    void onScanFinished(int exitCode);
    void probePort();
    void endProbe(int code);

    QProcess* process = nullptr;
    QTcpSocket* socket = nullptr;
    QString host;
    int port = 22;
};
