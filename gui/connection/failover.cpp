#include "gui/connection/failover.h"

#include "common/control-protocol.h"
#include "gui/base/text-translation.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"
#include "platform/error-codes.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// backendFailure codes that end in their toast without failover.
constexpr int kServiceDidNotStart = OrvoError::TunnelServiceFailed;
constexpr int kAnotherVpnBlocks = OrvoError::AdapterSetupFailed;
constexpr int kTunnelFailed = OrvoError::TunnelFailed;
constexpr int kAlreadyActive = OrvoError::AlreadyActive;

QString penaltyKey(const FailoverPair& pair)
{
    return pair.path + QLatin1Char('|') + pair.plane;
}

bool isCatalogueId(const QString& id)
{
    const QList<ProtocolInfo> catalogue = protoCatalogue();
    return std::any_of(catalogue.begin(), catalogue.end(), [&](const ProtocolInfo& p) { return p.id == id; });
}

bool udpPlane(const QString& plane)
{
    return isUdpProfile(QJsonObject{{QStringLiteral("protocol"), plane}});
}

QStringList planesOf(const QList<FailoverPair>& pairs)
{
    QStringList planes;
    for (const FailoverPair& pair : pairs)
        planes << pair.plane;
    return planes;
}

} // namespace

// A: same server, UDP; B: same server, not UDP; C and D: other servers.
struct Failover::Lists
{
    QList<FailoverPair> a, b, c, d;
};

Failover::Failover(FailoverHost* host) : host(host) {}

int Failover::failureCode(const QString& reason)
{
    static const QRegularExpression pattern(QStringLiteral("code (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(reason);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool Failover::ignoredAttempt(int code, int attempt)
{
    const int current = host->currentAttempt();
    if (code == kAlreadyActive && attempt != current) {
        host->log(QStringLiteral("failover: rejected foreign activate (attempt %1, current %2) — ignored")
                      .arg(attempt)
                      .arg(current));
        return true;
    }
    if (attempt != 0 && attempt != current) {
        host->log(QStringLiteral("failover: stale failure of attempt %1 (current %2) — ignored")
                      .arg(attempt)
                      .arg(current));
        return true;
    }
    return false;
}

QString Failover::toastTextFor(int code) const
{
    switch (code) {
    case kServiceDidNotStart:
        return t("The ORVO service is not responding", "Служба ORVO не отвечает");
    case kAnotherVpnBlocks:
        return t("Can't connect: another VPN connection is active",
                 "Не удалось подключиться: активен другой VPN");
    case kTunnelFailed:
        return t("Tunnel error", "Ошибка туннеля");
    default:
        return t("Connection failed", "Не удалось подключиться");
    }
}

void Failover::onTunnelFailed(const QString& reason, int attempt)
{
    host->log(QStringLiteral("FAILURE: %1").arg(reason));
    const int code = failureCode(reason);
    if (ignoredAttempt(code, attempt)) return;
    const QString toastText = toastTextFor(code);
    if (code == kAlreadyActive && inFlight && retryCount < 1) {
        ++retryCount;
        host->log(QStringLiteral(
            "failover: service still finishing the previous tunnel — retrying the same candidate"));
        host->applyDown();
        host->retryLater(kRetryDelayMs);
        return;
    }
    inFlight = false;
    const bool wasUp = host->tunnelConnected();
    const bool allowed = code != kServiceDidNotStart && code != kAnotherVpnBlocks;
    const QString active = host->activeConfigPath();
    const FailoverPair dead =
        wasUp ? deadCandidate() : FailoverPair{active, protocolOf(host->serverProfile(active))};
    if (wasUp) strikeIfQuick(dead);
    if (allowed && !isArmed && host->failoverEnabled() && (wasUp || atConnect)) startFailover(wasUp, dead);
    atConnect = false;
    host->applyDown();
    if (allowed && isArmed && tryFailover()) return;
    host->toast(toastText, 5000, true);
}

void Failover::strikeIfQuick(const FailoverPair& dead)
{
    const QDateTime since = host->tunnelUpSince();
    const QDateTime now = host->now();
    if (!since.isValid() || since.msecsTo(now) >= kStrikeWindowMs || dead.path.isEmpty()) return;
    if (host->serverWentDark(dead.path)) return;
    penaltyMap.insert(penaltyKey(dead), now.addSecs(kStrikeSeconds));
    host->log(
        QStringLiteral("failover: strike for %1 [%2] — up for %3 s only, the server still answers pings; "
                       "last in the chains for 10 min")
            .arg(dead.path, dead.plane)
            .arg(since.secsTo(now)));
}

void Failover::onTunnelDown(int attempt)
{
    if (inFlight) {
        const int current = host->currentAttempt();
        if (attempt != -1 && attempt != current) {
            host->log(QStringLiteral("failover: tunnel-down of attempt %1 (candidate %2) — an older tunnel's "
                                     "rollback, ignored")
                          .arg(attempt)
                          .arg(current));
            return;
        }
        host->log(QStringLiteral("failover: candidate ended without a failure code"));
        inFlight = false;
    }
    host->applyDown();
    if (isArmed && !tryFailover()) host->toast(t("Connection failed", "Не удалось подключиться"), 5000, true);
}

FailoverPair Failover::deadCandidate() const
{
    const QJsonObject status = host->lastStatus();
    const QString server = status.value(OrvoProto::StatusKey::Server).toString();
    const QString backend = status.value(OrvoProto::StatusKey::Backend).toString();
    const QString active = host->activeConfigPath();
    const QJsonObject activeProfile = host->serverProfile(active);
    FailoverPair dead{active, isCatalogueId(backend) ? backend : protocolOf(activeProfile)};
    if (server.isEmpty() || server == activeProfile.value(QLatin1String("serverIpv4AddrIn")).toString())
        return dead;
    dead.path.clear();
    for (const QString& path : host->serverFiles()) {
        if (host->serverProfile(path).value(QLatin1String("serverIpv4AddrIn")).toString() == server) {
            dead.path = path;
            break;
        }
    }
    return dead;
}

Failover::Lists Failover::classify(const FailoverPair& dead) const
{
    Lists lists;
    for (const QString& path : host->serverFiles()) {
        const QJsonObject profile = host->serverProfile(path);
        for (const ProtocolInfo& protocol : protoCatalogue()) {
            const FailoverPair pair{path, protocol.id};
            if (!isProtocolInstalled(profile, protocol.id) || pair == dead) continue;
            QJsonObject candidate;
            withPlane(profile, protocol.id, candidate);
            const bool udp = isUdpProfile(candidate);
            if (path == dead.path)
                (udp ? lists.a : lists.b) << pair;
            else
                (udp ? lists.c : lists.d) << pair;
        }
    }
    return lists;
}

QList<FailoverPair> Failover::ordered(Lists lists, bool deadUdp, bool dark) const
{
    const auto byServerOrder = [this](const FailoverPair& x, const FailoverPair& y) {
        return host->serverOrderKey(x.path) < host->serverOrderKey(y.path);
    };
    std::stable_sort(lists.c.begin(), lists.c.end(), byServerOrder);
    std::stable_sort(lists.d.begin(), lists.d.end(), byServerOrder);
    if (deadUdp) return lists.c + lists.d + lists.b + lists.a;
    if (dark) return lists.c + lists.d + lists.a + lists.b;
    return lists.a + lists.c + lists.d + lists.b;
}

int Failover::strikeToEnd(QList<FailoverPair>& pairs)
{
    const QDateTime now = host->now();
    for (auto it = penaltyMap.begin(); it != penaltyMap.end();)
        it = it.value() > now ? std::next(it) : penaltyMap.erase(it);
    QList<FailoverPair> clean, struck;
    for (const FailoverPair& pair : pairs)
        (penaltyMap.contains(penaltyKey(pair)) ? struck : clean) << pair;
    pairs = clean + struck;
    return int(struck.size());
}

void Failover::countSwitch(bool wasUp)
{
    if (!wasUp) {
        switches = 0;
        return;
    }
    const QDateTime now = host->now();
    const bool recent = lastSwitchTime.isValid() && lastSwitchTime.secsTo(now) < kSwitchWindowSeconds;
    switches = recent ? switches + 1 : 1;
    lastSwitchTime = now;
}

void Failover::startFailover(bool wasUp, const FailoverPair& dead)
{
    const bool deadUdp = udpPlane(dead.plane);
    const bool dark = host->serverWentDark(dead.path);
    QList<FailoverPair> pairs = ordered(classify(dead), deadUdp, dark);
    const int struck = strikeToEnd(pairs);
    countSwitch(wasUp);
    candidates.clear();
    if (switches <= kSwitchLimit) {
        for (const FailoverPair& pair : pairs) {
            if (!candidates.contains(pair)) candidates << pair;
        }
    }
    isArmed = !candidates.isEmpty();
    udpSwitch = wasUp && !deadUdp;
    if (isArmed) host->probeServersLatency();
    host->log(chainLogLine(dead, switches > kSwitchLimit && !pairs.isEmpty(), dark, struck));
}

QString Failover::chainLogLine(const FailoverPair& dead, bool limited, bool dark, int struck) const
{
    QString line =
        QStringLiteral("failover chain armed: %1 -> [%2]").arg(dead.plane, planesOf(candidates).join(' '));
    if (limited) line += QStringLiteral(" (5 switches in 10 min — limit)");
    if (dark) line += QStringLiteral(" (server went dark — its other planes last)");
    if (struck > 0) line += QStringLiteral(" (%1 with a strike — last)").arg(struck);
    if (!dead.path.isEmpty() && dead.path != host->activeConfigPath())
        line += QStringLiteral(" (the dead tunnel was %1's)")
                    .arg(host->nameForServer(dead.path, host->serverProfile(dead.path)));
    return line;
}

bool Failover::nextCandidate(FailoverPair* pair, QJsonObject* candidate)
{
    while (isArmed && !candidates.isEmpty()) {
        *pair = candidates.takeFirst();
        if (!host->serverFileExists(pair->path)) continue;
        if (!withPlane(host->serverProfile(pair->path), pair->plane, *candidate) || candidate->isEmpty()) {
            host->log(
                QStringLiteral("failover: %1 has no %2 payload — skipped").arg(pair->path, pair->plane));
            continue;
        }
        host->mergeSettings(*candidate);
        return true;
    }
    isArmed = false;
    return false;
}

QString Failover::candidateLabel(const FailoverPair& pair, const QJsonObject& display) const
{
    QString label = host->nameForServer(pair.path, display);
    if (pair.plane == protocolOf(host->serverProfile(pair.path))) return label;
    const QString planeName =
        pair.plane == QLatin1String("xray") ? xrayDisplayName(display) : protoTitle(pair.plane);
    return label + QStringLiteral(" (%1)").arg(planeName);
}

bool Failover::tryFailover()
{
    FailoverPair pair;
    QJsonObject candidate;
    if (!nextCandidate(&pair, &candidate)) return false;
    // The service reads the flag as an integer; a JSON true would read as 0.
    candidate.insert(QStringLiteral("fastHandshake"), 1);
    host->makeCurrent(pair.path);
    QJsonObject display;
    withPlane(host->serverProfile(pair.path), pair.plane, display);
    host->log(QStringLiteral("failover -> %1 [%2]").arg(pair.path, pair.plane));
    if (udpSwitch && isUdpProfile(display)) {
        host->toast(t("DPI blocking detected — switched to %1 (UDP) to stay connected",
                      "Обнаружена DPI-блокировка — переключился на %1 (UDP), остаёмся на связи")
                        .arg(host->nameForServer(pair.path, display)),
                    5000, false);
    } else {
        host->toast(t("Connection failed — trying %1", "Соединение не удалось — пробуем %1")
                        .arg(candidateLabel(pair, display)),
                    4000, true);
    }
    plane = pair.plane;
    pending = candidate;
    retryCount = 0;
    return host->sendActivate();
}

void Failover::clearRun()
{
    candidates.clear();
    isArmed = false;
    inFlight = false;
    plane.clear();
}

void Failover::resetForConnect(bool enabledAtConnect)
{
    clearRun();
    atConnect = enabledAtConnect;
}

void Failover::resetForDisconnect()
{
    clearRun();
    atConnect = false;
    pending = QJsonObject();
}

QString Failover::takeTunnelUp()
{
    const QString upPlane = inFlight ? plane : QString();
    clearRun();
    atConnect = false;
    pending = QJsonObject();
    return upPlane;
}

void Failover::abandon()
{
    isArmed = false;
    inFlight = false;
}
