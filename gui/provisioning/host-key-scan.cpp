#include "gui/provisioning/host-key-scan.h"

#include "gui/base/text-translation.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/setup-codes.h"
#include "gui/provisioning/ssh-error-texts.h"
#include "gui/provisioning/ssh-tools.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

HostKey chooseHostKey(const QString& keyscanOutput)
{
    static const QStringList order = {"ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa"};
    QList<HostKey> found(order.size());
    const QStringList lines = keyscanOutput.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 3) continue;
        const qsizetype slot = order.indexOf(fields.at(1));
        if (slot < 0 || !found[slot].isNull()) continue;
        found[slot] = {fields.at(1), fields.at(2), hostKeyFingerprint(fields.at(2))};
    }
    for (const HostKey& key : found) {
        if (!key.isNull() && !key.fingerprint.isEmpty()) return key;
    }
    return {};
}

QString hostKeyFingerprint(const QString& base64Key)
{
    const auto blob =
        QByteArray::fromBase64Encoding(base64Key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!blob || blob.decoded.isEmpty()) return {};
    const QByteArray hash = QCryptographicHash::hash(blob.decoded, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(hash.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
}

HostKeyScan::HostKeyScan(QObject* parent) : QObject(parent) {}

void HostKeyScan::start(const QString& scanHost, int scanPort)
{
    host = scanHost;
    port = scanPort;
    process = new QProcess(this);
    connect(process, &QProcess::finished, this, [this](int code) { onScanFinished(code); });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        process->deleteLater();
        process = nullptr;
        emit failed(OrvoSetup::Unreachable, keyNotVerifiedText());
    });
    const QString tool = probeSshTool(QStringLiteral("ssh-keyscan"));
    process->start(tool.isEmpty() ? QStringLiteral("ssh-keyscan") : tool,
                   {"-t", "ed25519,ecdsa-sha2-nistp256,rsa", "-p", QString::number(port), host});
}

void HostKeyScan::abort()
{
    if (process) {
        process->disconnect(this);
        process->kill();
        process->deleteLater();
        process = nullptr;
    }
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        socket = nullptr;
    }
}

void HostKeyScan::onScanFinished(int exitCode)
{
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    process->deleteLater();
    process = nullptr;
    OrvoProvisioning::log(QStringLiteral("runner: keyscan done, rc=%1").arg(exitCode));
    const HostKey key = chooseHostKey(out);
    if (exitCode != 0 || key.isNull()) {
        probePort();
        return;
    }
    emit scanned(key);
}

void HostKeyScan::probePort()
{
    socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, this, [this] { endProbe(OrvoSetup::Unreachable); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        const bool closed =
            error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::HostNotFoundError;
        endProbe(closed ? OrvoSetup::Unreachable : OrvoSetup::TimedOut);
    });
    QTimer::singleShot(probeTimeoutMs, socket, [this] { endProbe(OrvoSetup::TimedOut); });
    socket->connectToHost(host, quint16(port));
}

void HostKeyScan::endProbe(int code)
{
    if (!socket) return;
    const QString why =
        socket->state() == QAbstractSocket::ConnectedState ? QString() : socket->errorString();
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    socket = nullptr;
    OrvoProvisioning::log(
        QStringLiteral("uni100: keyscan fail code=%1 probe=%2").arg(code).arg(why.left(80)));
    emit failed(code, noSshResponseText(port));
}
