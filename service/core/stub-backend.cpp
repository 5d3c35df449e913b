/*
 * Plays a tunnel with one flag and one single-shot timer: activate stores the profile and starts
 * the timer, whose timeout emits connected with the stored server key. deactivate stops that
 * timer, so a tunnel taken down within the bring-up delay does not report connected afterwards.
 */
#include "service/core/stub-backend.h"

#include "platform/error-codes.h"

StubBackend::StubBackend(QObject* parent)
    : LoggingBackend(LogRing::kDefaultCapacity, LogRing::Stamp::DateTime, {}, parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &StubBackend::onTimer);
    appendLog(QStringLiteral("stub backend initialized"));
}

void StubBackend::activate(const OrvoProto::InterfaceConfig& config)
{
    // A second activate leaves the stored profile and the timer as they are; changing the profile
    // takes a deactivate first.
    if (active) {
        appendLog(QStringLiteral("activate ignored: already active"));
        emit backendFailure(OrvoError::AlreadyActive);
        return;
    }
    profile = config;
    active = true;
    // One multi-arg call: a "%1" inside the profile's texts must stay text.
    appendLog(QStringLiteral("activate: server=%1:%2 mtu=%3")
                  .arg(profile.serverIpv4AddrIn, QString::number(profile.serverPort),
                       QString::number(profile.deviceMTU)));
    appendLog(QStringLiteral("device addresses: %1 / %2")
                  .arg(profile.deviceIpv4Address, profile.deviceIpv6Address));
    appendLog(QStringLiteral("stub tunnel coming up in %1 ms...").arg(kBringUpDelayMs));
    timer.start(kBringUpDelayMs);
}

void StubBackend::deactivate()
{
    timer.stop();
    if (active) {
        active = false;
        appendLog(QStringLiteral("deactivate: stub tunnel torn down"));
    } else {
        appendLog(QStringLiteral("deactivate ignored: not active"));
    }
    // Emitted even when nothing was active, so a caller waiting for the outcome of deactivate gets
    // one.
    emit disconnected();
}

QJsonObject StubBackend::status()
{
    // With `up` false the state is connected or disconnected, never handshaking.
    QJsonObject s = baseStatus(active, false);
    if (active) {
        s.insert(OrvoProto::StatusKey::Server, profile.serverIpv4AddrIn);
        s.insert(OrvoProto::StatusKey::Pubkey, profile.serverPublicKey);
    }
    return s;
}

void StubBackend::onTimer()
{
    if (!active) return;
    appendLog(QStringLiteral("connected (stub)"));
    emit connected(profile.serverPublicKey);
}
