/*
 * Takes a connect request through its checks, the settings merge and the activate frame, and turns
 * status answers into the state the interface shows. A step that has to wait (the service start,
 * the foreign-VPN question) returns at once and later enters onConnectClicked() again from the
 * top, so the checks are repeated on fresh facts. Received statuses and the made-up down status
 * both go through applyStatus(), which refreshes the tracker, the shared flag, the display and the
 * view in a fixed order. The overrides at the end answer the failover run's questions and carry
 * out its retries through sendActivate().
 */
#include "gui/connection/connection-controller.h"

#include "gui/base/text-translation.h"
#include "gui/connection/connection-settings.h"
#include "gui/connection/foreign-vpn.h"
#include "gui/connection/profile-merge.h"
#include "gui/connection/server-profile-file.h"
#include "gui/profiles/protocol-catalogue.h"
#include "gui/profiles/protocol-planes.h"

#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTimer>

using OrvoSettings::readSetting;

// `run` is declared last in the class, so the store, the ports and the tracker it may ask for
// through `this` are built before it and destroyed after it.
ConnectionController::ConnectionController(ServerStore* store, InterfaceState* state, const Ports& ports,
                                           QObject* parent)
    : QObject(parent), appSplit(OrvoSettings::appSplitSettings()), store(store), state(state), ports(ports),
      run(this)
{
}

// --- connect and disconnect ---

void ConnectionController::onConnectClicked()
{
    const QString path = store->currentPath();
    if (currentServerMissing(path)) return;
    // Nothing has been read or written yet at this point; the poll started here calls this method
    // again once the service runs.
    if (!ports.service->serviceRunning()) {
        startServiceAndWait();
        return;
    }
    // The flag is set by a Yes on the question card and serves one pass: it is cleared on the next
    // line, so a later connect asks again. If that pass stops earlier to start the service, the
    // flag stays set and the user is not asked twice.
    if (!skipForeignCheck && askAboutForeignVpn()) return;
    skipForeignCheck = false;
    QJsonObject profile;
    // Has to come before the two writes below, so an unreadable profile ends the connect with the
    // file and the stored split unchanged.
    if (!loadForConnect(path, &profile)) return;
    mergeConnectionSettings(profile);
    storeAppSplit(appSplit);
    // Kept for the next start; the merged profile read once is what is sent.
    storeMergedProfile(path, profile);
    emit logLine(t("connecting via %1 (split mode %2)", "подключение через %1 (split mode %2)")
                     .arg(path)
                     .arg(appSplit.enabled ? appSplit.mode : 0));
    // Shown before the pipe is tested; failPipeDead() takes the circle back to its idle state.
    styleConnectCircle(false, true);
    if (!ports.sender->pipeConnected()) {
        failPipeDead();
        return;
    }
    // Read once, so that the run's reset and the latency probe act on the same answer.
    const bool failoverOn = failoverEnabled();
    run.resetForConnect(failoverOn);
    if (failoverOn) probeServersLatency();
    // The attempt number is drawn only here, after the pipe test, so a connect that stops earlier
    // uses none up.
    ports.sender->sendActivate(profile, state->nextAttempt());
}

// True means the connect must stop; the user has then been told and the add-connection page
// requested.
bool ConnectionController::currentServerMissing(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path)) return false;
    showToast(t("No config yet — import a vless:// link or a config file.",
                "Конфига ещё нет — импортируйте vless:// ссылку или файл конфигурации."),
              5000, false);
    emit addConnectionWanted();
    return true;
}

void ConnectionController::startServiceAndWait()
{
    // The elevated start is only the fallback for a refused request. It reports no outcome, so
    // success is seen solely by polling serviceRunning().
    if (!ports.service->startService()) ports.service->startElevated();
    auto* poll = new QTimer(this);
    poll->setInterval(kServicePollMs);
    connect(poll, &QTimer::timeout, this, [this, poll] { onServiceStartPoll(poll); });
    poll->start();
    // A service that never comes up leaves nothing behind but this timer, for 35 s.
    QTimer::singleShot(kServiceWaitMs, poll, &QObject::deleteLater);
}

void ConnectionController::onServiceStartPoll(QTimer* poll)
{
    if (!ports.service->serviceRunning()) return;
    // deleteLater() acts only once control is back in the event loop; stopping first rules out
    // another tick, and with it a second connect.
    poll->stop();
    poll->deleteLater();
    showToast(t("Service is running — connecting…", "Служба запущена — подключаемся…"), 3000, false);
    // A service reported as running may not have its pipe connected yet, and onConnectClicked()
    // gives up at once on an unconnected pipe. The 1.5 s leave time for that.
    QTimer::singleShot(kReconnectDelayMs, this, &ConnectionController::onConnectClicked);
}

// True means a question was put and the caller must stop: the answer comes later through one of
// the two callbacks, and Yes starts the connect over.
bool ConnectionController::askAboutForeignVpn()
{
    const QString adapter = ports.foreignVpn ? ports.foreignVpn() : foreignVpnAdapter();
    if (adapter.isEmpty()) return false;
    emit logLine(
        t("another VPN tunnel is active — asking", "обнаружен другой активный VPN-туннель — уточняем"));
    // The card can still be open when the controller is destroyed; the guarded pointer turns null
    // then, where a captured `this` would dangle.
    const QPointer<ConnectionController> self(this);
    ports.questions->ask(
        t("Another VPN tunnel is already active. Two VPN tunnels with a default route at the same time break "
          "the network.\n\nDisconnect the other VPN first. Connect anyway?",
          "Обнаружен другой активный VPN-туннель. Два VPN-туннеля с маршрутом по умолчанию одновременно "
          "ломают "
          "сеть.\n\nСначала отключите другой VPN. Всё равно подключиться?"),
        kQuestionTimeoutMs,
        [self] {
            if (!self) return;
            self->skipForeignCheck = true;
            self->onConnectClicked();
        },
        [self] {
            if (self) self->onForeignVpnDeclined();
        });
    return true;
}

void ConnectionController::onForeignVpnDeclined()
{
    emit logLine(t("connect cancelled: another VPN tunnel is active",
                   "подключение отменено: активен другой VPN-туннель"));
}

bool ConnectionController::loadForConnect(const QString& path, QJsonObject* profile)
{
    QString error;
    if (readServerProfile(path, profile, &error)) return true;
    // The file is left as it is: rewriting it from what could be read would lose the server.
    emit logLine(QStringLiteral("connect stopped: %1; the server file is left untouched").arg(error));
    showToast(t("Connection failed", "Не удалось подключиться"), 5000, true);
    return false;
}

// A failed write is only logged and does not stop the connect, because the caller sends the
// profile it holds in memory, not the file.
void ConnectionController::storeMergedProfile(const QString& path, const QJsonObject& profile)
{
    QString error;
    if (!ServerStore::writeProfileTo(path, profile, &error))
        emit bootLogLine(QStringLiteral("connect: merged profile not stored: %1").arg(error));
    store->catalog()->profileWritten(path);
}

void ConnectionController::failPipeDead()
{
    emit bootLogLine(QStringLiteral("ipc send: activate FAILED (pipe dead)"));
    styleConnectCircle(false, false);
    showToast(notRespondingText(), 5000, true);
}

// Unlike onConnectClicked(), this neither reads the file nor merges settings: it sends the profile
// the run already keeps. The run is marked in flight before the frame goes out, and given up when
// the pipe is not connected.
bool ConnectionController::sendActivate()
{
    styleConnectCircle(false, true);
    if (ports.sender->pipeConnected()) {
        run.markInFlight();
        ports.sender->sendActivate(run.pendingProfile(), state->nextAttempt());
        return true;
    }
    run.abandon();
    styleConnectCircle(false, false);
    showToast(notRespondingText(), 5000, true);
    return false;
}

void ConnectionController::onDisconnectClicked()
{
    emit bootLogLine(QStringLiteral("ipc send: deactivate (user disconnect)"));
    // Set before the circle is styled, since styleConnectCircle() passes the mark on. It stays
    // until a status reports the tunnel up or the tunnel-down event arrives.
    disconnectMark = true;
    // Done before the deactivate request, so the run is already reset when the tunnel-down event
    // for it comes in.
    run.resetForDisconnect();
    styleConnectCircle(false, false);
    ports.sender->sendDeactivate();
}

void ConnectionController::onConnectControlClicked()
{
    if (state->tunnelConnected())
        onDisconnectClicked();
    else
        onConnectClicked();
}

void ConnectionController::autoConnectOnLaunch()
{
    // Without a usable server this returns silently, whereas onConnectClicked() would show a toast
    // and open the add-connection page at every launch.
    const QString path = store->currentPath();
    if (!readSetting(QStringLiteral("autoConnect")).toBool() || tracker.tunnelConnected() || path.isEmpty() ||
        !QFileInfo::exists(path))
        return;
    emit logLine(t("auto-connect on launch", "автоподключение при запуске"));
    onConnectClicked();
}

// Works from the split held in memory, so edits on the split pages count before storeAppSplit()
// has saved them. The `::` in the call is needed because this member hides the free function of
// the same name.
void ConnectionController::mergeConnectionSettings(QJsonObject& profile)
{
    MergeEnvironment environment;
    environment.portFree = ports.portFree;
    environment.bootLog = [this](const QString& line) { emit bootLogLine(line); };
    ::mergeConnectionSettings(profile, readConnectionSettings(appSplit), environment);
}

QString ConnectionController::currentUptime() const
{
    if (!tracker.tunnelConnected() || !shown.connectedSince().isValid()) return {};
    return shown.uptimeAt(now());
}

void ConnectionController::styleConnectCircle(bool connected, bool connecting)
{
    emit connectCircleStyled(shown.style(connected, connecting, disconnectMark, now()));
}

void ConnectionController::showToast(const QString& text, int durationMs, bool error)
{
    if (ports.toasts) ports.toasts->showToast(text, durationMs, error);
}

QString ConnectionController::notRespondingText() const
{
    return t("The ORVO service is not responding", "Служба ORVO не отвечает");
}

// --- status ---

void ConnectionController::onTunnelUp()
{
    emit logLine(QStringLiteral("tunnel up"));
    // The event itself changes no state; the tunnel counts as up once the status answer has passed
    // through applyStatus().
    ports.sender->requestStatus();
}

void ConnectionController::onStatusUpdated(const QJsonObject& status)
{
    // Reported here and not in applyStatus(), so that the made-up down status is not taken for a
    // sign of life from the service.
    dog.statusReceived();
    applyStatus(status);
}

void ConnectionController::applyStatus(const QJsonObject& status)
{
    emit bootLogLine(QStringLiteral("applyStatus enter"));
    const StatusTracker::Change change = tracker.apply(status, now());
    state->setTunnelConnected(change.connected);
    // Runs for each connected status, not just the first, so the last-connected time keeps moving
    // while the tunnel is up.
    if (change.connected) finalizeTunnelUp();
    // Tied to a change, so the repeated statuses of a steady tunnel raise no further
    // notifications.
    if (change.changed && readSetting(QStringLiteral("notifyState")).toBool())
        emit stateNotification(stateNotificationTitle(change.connected),
                               stateNotificationText(change.connected));
    // Has to precede the styling below, which reads the mark.
    if (change.connected) disconnectMark = false;
    view = statusView(status);
    emit bootLogLine(QStringLiteral("applyStatus: styling circle"));
    styleConnectCircle(view.connected, view.connecting);
    emit bootLogLine(QStringLiteral("applyStatus: circle styled"));
    // Comes after the styling, because startAt() takes the service's start time only while
    // Connected is shown, and before statusApplied, because it adds the traffic to the view.
    if (view.connected) applyConnected();
    emit bootLogLine(QStringLiteral("applyStatus done"));
    emit statusApplied(view);
    emit mobileStateChanged();
}

void ConnectionController::applyConnected()
{
    if (ports.latency) ports.latency->probeCurrent();
    // The start time is settled before the traffic sample, which is handed connectedSince().
    shown.startAt(tracker.serviceUpSince());
    tracker.sampleTraffic(shown.connectedSince());
    view.hasTraffic = tracker.hasTraffic();
    view.received = view.hasTraffic ? tracker.rxDelta() : 0;
    view.sent = view.hasTraffic ? tracker.txDelta() : 0;
}

void ConnectionController::finalizeTunnelUp()
{
    // Taken before the path is checked, so the run's result is collected even when no server is
    // current.
    const QString plane = run.takeTunnelUp();
    const QString path = store->currentPath();
    if (path.isEmpty()) return;
    QSettings().setValue(QStringLiteral("lastConnected/") + path, now().toSecsSinceEpoch());
    if (!plane.isEmpty()) storeFailoverPlane(path, plane);
}

void ConnectionController::storeFailoverPlane(const QString& path, const QString& plane)
{
    QJsonObject profile;
    QString error;
    // Strict read: a file that does not open for this account is never rewritten.
    if (!readServerProfile(path, &profile, &error)) return;
    QJsonObject planed;
    // A file already on this plane is not written again, and neither is one that withPlane()
    // cannot convert.
    if (protocolOf(profile) == plane || !withPlane(profile, plane, planed)) return;
    const bool stored = ServerStore::writeProfileTo(path, planed, &error);
    store->catalog()->profileWritten(path);
    if (!stored) {
        emit bootLogLine(QStringLiteral("failover: plane not stored: %1").arg(error));
        return;
    }
    emit logLine(QStringLiteral("failover: %1 now on %2").arg(path, plane));
    // Reached only after a successful write, so listeners that read the file again find the new
    // plane.
    emit serverPlaneStored(path, plane);
}

void ConnectionController::onStatusWatchdogTick()
{
    // Read once, so the verdict and the status request rest on the same pipe state.
    const bool pipe = ports.sender->pipeConnected();
    const StatusWatchdog::Verdict verdict = dog.tick(pipe, tracker.tunnelConnected());
    if (pipe) ports.sender->requestStatus();
    if (verdict == StatusWatchdog::Verdict::Keep) return;
    emit logLine(verdict == StatusWatchdog::Verdict::ServiceSilent
                     ? QStringLiteral("status watchdog: no live status, forcing down")
                     : QStringLiteral("status watchdog: pipe down while connected"));
    // Takes the same road as a real status, so the flag, the circle, the view and the notification
    // all follow.
    applyStatus(downStatus());
    showToast(notRespondingText(), 5000, true);
}

// --- failover ---

void ConnectionController::onTunnelFailed(const QString& reason, int attempt)
{
    run.onTunnelFailed(reason, attempt);
}

void ConnectionController::onTunnelDown(int attempt)
{
    emit logLine(QStringLiteral("tunnel down"));
    // Cleared before the run hears of it, so an applyDown() from the run is not styled as still
    // disconnecting.
    disconnectMark = false;
    run.onTunnelDown(attempt);
}

int ConnectionController::currentAttempt() const
{
    return state->attempt();
}

bool ConnectionController::tunnelConnected() const
{
    return tracker.tunnelConnected();
}

QDateTime ConnectionController::tunnelUpSince() const
{
    return tracker.tunnelUpSince();
}

QJsonObject ConnectionController::lastStatus() const
{
    return tracker.lastStatus();
}

QString ConnectionController::activeConfigPath() const
{
    return store->currentPath();
}

bool ConnectionController::failoverEnabled() const
{
    // Read from the settings at each call, so a changed switch takes effect without a restart.
    return readSetting(QStringLiteral("failoverEnabled")).toBool();
}

QDateTime ConnectionController::now() const
{
    return (ports.clock ? ports.clock : &systemClock)->now();
}

QStringList ConnectionController::serverFiles() const
{
    return store->serverFiles();
}

bool ConnectionController::serverFileExists(const QString& path) const
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QJsonObject ConnectionController::serverProfile(const QString& path) const
{
    return ServerStore::configFromFile(path);
}

int ConnectionController::serverOrderKey(const QString& path) const
{
    // Without a latency book the store gets an empty table and orders the server with no
    // measurements.
    return store->serverPreferenceKey(path, ports.latency ? ports.latency->serverLatencies()
                                                          : QHash<QString, int>());
}

bool ConnectionController::serverWentDark(const QString& path) const
{
    // Without a latency book no server counts as dark.
    return ports.latency && store->serverWentDark(path, ports.latency->currentProbe());
}

QString ConnectionController::nameForServer(const QString& path, const QJsonObject& profile) const
{
    return store->nameForServer(path, profile);
}

// Gives failover candidates the same merge as a connect by hand.
void ConnectionController::mergeSettings(QJsonObject& profile)
{
    mergeConnectionSettings(profile);
}

void ConnectionController::log(const QString& line)
{
    emit logLine(line);
}

void ConnectionController::toast(const QString& text, int durationMs, bool error)
{
    showToast(text, durationMs, error);
}

void ConnectionController::applyDown()
{
    applyStatus(downStatus());
}

void ConnectionController::makeCurrent(const QString& path)
{
    // The store moves first, so whoever handles the signal already reads the new current path.
    store->setActiveServer(path);
    emit currentServerMoved(path);
}

void ConnectionController::probeServersLatency()
{
    if (ports.latency) ports.latency->probeServers();
}

void ConnectionController::retryLater(int delayMs)
{
    // The kept profile is looked up when the timer fires, not when it is set; the call is dropped
    // if the controller is gone by then.
    QTimer::singleShot(delayMs, this, [this] { sendActivate(); });
}
