// Reads a network reply as it arrives and never holds more than a limit: into
// memory (the update manifest), or straight into a file with its SHA-256 taken
// chunk by chunk (the installer). A stated length above the limit, or more
// bytes than it, aborts the reply at once; the reply's own buffer is kept small
// so a fast peer cannot fill memory between two reads.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QString>

class QFileDevice;
class QNetworkReply;

class BoundedReplyReader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    // Watches `reply` from now on (connect before the request's data can
    // arrive) and lives as its child.
    BoundedReplyReader(QNetworkReply* reply, qint64 limit);

    // Writes into `file` (open, not owned) instead of keeping the bytes.
    void streamTo(QFileDevice* file) { file_ = file; }

    // Takes what the reply still holds; call first in its finished handler.
    void drain();

    bool tooLarge() const { return tooLarge_; }
    // The file could not be written: the reply was aborted.
    bool writeFailed() const { return !writeError_.isEmpty(); }
    QString writeError() const { return writeError_; }
    qint64 received() const { return received_; }
    qint64 limit() const { return limit_; }
    // What was kept in memory (nothing when streaming to a file).
    const QByteArray& body() const { return body_; }
    // Lower-case hexadecimal SHA-256 of every byte taken.
    QString sha256Hex() const;

private:
    void take();
    void stop();

    QNetworkReply* reply_;
    qint64 limit_;
    QFileDevice* file_ = nullptr;
    QByteArray body_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    qint64 received_ = 0;
    bool tooLarge_ = false;
    bool stopped_ = false;
    QString writeError_;
};
