/*
 * Pulls a reply in chunks of at most 64 KiB through take(), which counts, hashes and then stores
 * each one. Both readyRead and drain() lead there, and stop() ends it for good.
 */
#include "gui/shell/bounded-reply-reader.h"

#include <QFileDevice>
#include <QNetworkReply>

BoundedReplyReader::BoundedReplyReader(QNetworkReply* reply, qint64 limit)
    : QObject(reply), reply_(reply), limit_(limit)
{
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit_) {
            tooLarge_ = true;
            stop();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReplyReader::take);
}

void BoundedReplyReader::drain()
{
    take();
}

void BoundedReplyReader::take()
{
    while (!stopped_ && reply_->bytesAvailable() > 0) {
        const QByteArray chunk = reply_->read(kReadBufferBytes);
        if (chunk.isEmpty()) break;
        // Checked before the chunk is hashed or stored. With a limit of 100000, chunks of 65536
        // and 34464 bytes just fit; one byte more stops the reader.
        if (received_ + chunk.size() > limit_) {
            tooLarge_ = true;
            return stop();
        }
        received_ += chunk.size();
        hash_.addData(chunk);
        if (!file_) {
            body_.append(chunk);
        } else if (file_->write(chunk) != chunk.size()) {
            writeError_ = file_->errorString();
            return stop();
        }
    }
}

// Abort emits finished at once; the handler sees tooLarge() or writeFailed().
void BoundedReplyReader::stop()
{
    if (stopped_) return;
    // Set before abort(), whose finished signal may call drain() at once: take() then reads
    // nothing more.
    stopped_ = true;
    body_.clear();
    if (reply_->isRunning()) reply_->abort();
}

QString BoundedReplyReader::sha256Hex() const
{
    return QString::fromLatin1(hash_.result().toHex());
}
