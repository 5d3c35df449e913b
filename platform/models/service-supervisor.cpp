// See flock(2) for the supervisor lock and unix(7) for SO_PEERCRED.
#include "platform/models/service-supervisor.h"

#include "platform/error-codes.h"
#include "platform/interactive-user.h"
#include "platform/local-pipe.h"
#include "platform/models/service-launcher.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QSaveFile>
#include <QSocketNotifier>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// Unique across records: a timer of a deleted service must not match a new
// record of the same name.
quint64 nextGeneration()
{
    static quint64 counter = 0;
    return ++counter;
}

constexpr int kDispatcherTimeoutMs = 30000; // a started program must reach its dispatcher
constexpr int kControlTimeoutMs = 30000;    // a handler must return
constexpr int kShutdownWaitMs = 20000;
constexpr int kInitialWaitHintMs = 2000;
constexpr qsizetype kMaxRequestBytes = 1 << 16;
constexpr qint64 kIdleLimitMs = 10000; // ORVO_SCM_IDLE_MS overrides it (tests)
constexpr int kLockWaitMs = 1000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The name is also the record's file name.
bool validName(const QString& name)
{
    if (name.isEmpty() || name.size() > 256 || name.startsWith(QLatin1Char('.'))) return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == QLatin1Char('/') || c < QChar(0x20); });
}

bool validConfig(const ServiceConfig& c)
{
    const bool type = c.type == ServiceType::OwnProcess || c.type == ServiceType::KernelDriver;
    const bool start = c.startType == StartType::Auto || c.startType == StartType::Demand ||
                       c.startType == StartType::Disabled;
    return type && start && !c.commandLine.isEmpty();
}

qint64 idleLimitFromEnvironment()
{
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("ORVO_SCM_IDLE_MS").toLongLong(&ok);
    return ok && ms > 0 ? ms : kIdleLimitMs;
}

// Left by a supervisor that ended for idleness, so that the next one knows its
// start is no boot. In the pipe folder, which a real boot empties.
QString idleMarkerPath()
{
    return ServiceManager::socketPath() + QStringLiteral(".idle");
}

// A supervisor that has just ended for idleness lets go of the lock within moments.
bool takeLock(int fd)
{
    for (int waited = 0;; waited += 20) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (waited >= kLockWaitMs) return false;
        ::usleep(20 * 1000);
    }
}

quint64 inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

} // namespace

ServiceSupervisor::ServiceSupervisor(QObject* parent)
    : QObject(parent), idleLimitMs(idleLimitFromEnvironment())
{
    connect(&server, &QLocalServer::newConnection, this, &ServiceSupervisor::onNewConnection);
    connect(&reaper, &QTimer::timeout, this, &ServiceSupervisor::reapChildren);
    connect(&watchdog, &QTimer::timeout, this, &ServiceSupervisor::checkSocketStillOurs);
}

ServiceSupervisor::~ServiceSupervisor()
{
    for (const auto& s : std::as_const(services))
        closeChannel(*s);
    if (lockFd >= 0) ::close(lockFd);
}

Result ServiceSupervisor::start()
{
    if (const Result made = ensureDir(pipeDir()); !made.ok()) return made;
    const QByteArray lock = QFile::encodeName(ServiceManager::socketPath() + QStringLiteral(".lock"));
    lockFd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0 || !takeLock(lockFd))
        return Result(OrvoError::ServiceDatabaseLocked, QStringLiteral("another supervisor runs"));
    if (const Result listening =
            LocalPipe::listen(server, QStringLiteral("orvo-scm"), LocalPipe::Access::LocalUsers);
        !listening.ok())
        return listening;
    socketInode = inodeOf(ServiceManager::socketPath());
    loadRecords();
    reaper.start(100);
    watchdog.start(1000);
    const bool boot = !QFile::exists(idleMarkerPath());
    QFile::remove(idleMarkerPath());
    if (!boot) return {};
    for (const auto& s : std::as_const(services)) {
        if (s->config.startType == StartType::Auto && !s->deletePending) startService(*s);
    }
    return {};
}

// --- clients ---

void ServiceSupervisor::onNewConnection()
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        Client client;
        if (!LocalPipe::peerCredentials(socket->socketDescriptor(), &client.uid)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        client.interactive = InteractiveUser::isInteractive(client.uid);
        clients.insert(socket, client);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onClientData(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            clients.remove(socket);
            socket->deleteLater();
        });
    }
}

void ServiceSupervisor::onClientData(QLocalSocket* socket)
{
    auto it = clients.find(socket);
    if (it == clients.end()) return;
    it->inbox.append(socket->readAll());
    for (qsizetype nl; (nl = it->inbox.indexOf('\n')) >= 0;) {
        const QByteArray line = it->inbox.left(nl);
        it->inbox.remove(0, nl + 1);
        handleRequest(socket, QJsonDocument::fromJson(line).object());
        it = clients.find(socket);
        if (it == clients.end()) return;
    }
    if (it->inbox.size() > kMaxRequestBytes) socket->abort();
}

void ServiceSupervisor::reply(QLocalSocket* socket, int error, const QJsonObject& extra)
{
    if (!socket || socket->state() != QLocalSocket::ConnectedState) return;
    QJsonObject answer = extra;
    answer.insert("error", error);
    socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
    socket->flush();
}

void ServiceSupervisor::handleRequest(QLocalSocket* socket, const QJsonObject& request)
{
    Client& client = clients[socket];
    const QString op = request.value("op").toString();
    if (op == "start") return opStart(socket, client, request);
    if (op == "control") return opControl(socket, client, request);
    if (op == "shutdown") return opShutdown(socket, client);
    int error = OrvoError::InvalidParameter;
    QJsonObject extra;
    if (op == "hello") error = opHello(client, request);
    if (op == "create") error = opCreate(client, request);
    if (op == "open") error = opOpen(client, request);
    if (op == "change") error = opChange(client, request);
    if (op == "failureActions") error = opFailureActions(client, request);
    if (op == "accessRule") error = opAccessRule(client, request);
    if (op == "delete") error = opDelete(client, request);
    if (op == "config" || op == "status") {
        const quint32 right = op == "config" ? ServiceRight::QueryConfig : ServiceRight::QueryStatus;
        if (Service* s = find(client, request, right, &error)) {
            if (op == "config") extra.insert("config", s->config.toJson());
            ServiceStatus shown = s->status;
            if (shown.state == ServiceState::Stopped) shown.processId = 0;
            if (op == "status") extra.insert("status", shown.toJson());
        }
    }
    reply(socket, error, extra);
}

ServiceSupervisor::Service* ServiceSupervisor::find(const Client& client, const QJsonObject& request,
                                                    quint32 rights, int* error)
{
    const auto it = services.constFind(request.value("name").toString());
    if (it == services.constEnd()) {
        *error = OrvoError::ServiceDoesNotExist;
        return nullptr;
    }
    if (!(*it)->rule.allows(client.uid, client.interactive, rights)) {
        *error = OrvoError::AccessDenied;
        return nullptr;
    }
    *error = 0;
    return it->get();
}

int ServiceSupervisor::opHello(Client& client, const QJsonObject& request)
{
    const quint32 access = quint32(request.value("access").toInteger(ServiceManager::Connect));
    if (access != ServiceManager::Connect && client.uid != 0) return OrvoError::AccessDenied;
    client.access = access;
    return 0;
}

int ServiceSupervisor::opCreate(const Client& client, const QJsonObject& request)
{
    if (client.access != ServiceManager::AllAccess) return OrvoError::AccessDenied;
    const ServiceConfig config = ServiceConfig::fromJson(request.value("config").toObject());
    if (!validName(config.name)) return OrvoError::InvalidName;
    if (!validConfig(config)) return OrvoError::InvalidParameter;
    if (const auto it = services.constFind(config.name); it != services.constEnd())
        return (*it)->deletePending ? OrvoError::ServiceMarkedForDelete : OrvoError::ServiceExists;
    auto s = std::make_shared<Service>();
    s->config = config;
    s->rule.parse(ServiceAccessRule::kDefaultSddl);
    if (!save(*s)) return OrvoError::GenFailure;
    services.insert(config.name, s);
    return 0;
}

int ServiceSupervisor::opOpen(const Client& client, const QJsonObject& request)
{
    int error = 0;
    find(client, request, quint32(request.value("rights").toInteger()), &error);
    return error;
}

int ServiceSupervisor::opChange(const Client& client, const QJsonObject& request)
{
    int error = 0;
    Service* s = find(client, request, ServiceRight::ChangeConfig, &error);
    if (!s) return error;
    ServiceConfig config = ServiceConfig::fromJson(request.value("config").toObject());
    config.name = s->config.name;
    if (!validConfig(config)) return OrvoError::InvalidParameter;
    if (s->deletePending) return OrvoError::ServiceMarkedForDelete;
    s->config = config;
    return save(*s) ? 0 : int(OrvoError::GenFailure);
}

int ServiceSupervisor::opFailureActions(const Client& client, const QJsonObject& request)
{
    int error = 0;
    Service* s = find(client, request, ServiceRight::ChangeConfig, &error);
    if (!s) return error;
    s->failure.resetSeconds = request.value("resetSeconds").toInt();
    s->failure.restartDelaysMs.clear();
    for (const QJsonValue& d : request.value("delays").toArray())
        s->failure.restartDelaysMs.append(qMax(0, d.toInt()));
    return save(*s) ? 0 : int(OrvoError::GenFailure);
}

int ServiceSupervisor::opAccessRule(const Client& client, const QJsonObject& request)
{
    int error = 0;
    Service* s = find(client, request, ServiceRight::WriteDac, &error);
    if (!s) return error;
    if (!s->rule.parse(request.value("sddl").toString())) return OrvoError::InvalidSecurityDescriptor;
    return save(*s) ? 0 : int(OrvoError::GenFailure);
}

int ServiceSupervisor::opDelete(const Client& client, const QJsonObject& request)
{
    int error = 0;
    Service* s = find(client, request, ServiceRight::Delete, &error);
    if (!s) return error;
    if (s->deletePending) return OrvoError::ServiceMarkedForDelete;
    s->deletePending = true;
    save(*s);
    s->generation = nextGeneration(); // no restart of a deleted service
    removeIfDeleted(s->config.name);
    return 0;
}

// --- start ---

void ServiceSupervisor::opStart(QLocalSocket* socket, const Client& client, const QJsonObject& request)
{
    int error = 0;
    Service* s = find(client, request, ServiceRight::Start, &error);
    if (s) error = startService(*s);
    if (error != 0 || !s || s->config.type == ServiceType::KernelDriver) return reply(socket, error);
    if (s->dispatched) return reply(socket, 0); // already reached its dispatcher
    s->startWaiters.append({socket, 0});
}

int ServiceSupervisor::startService(Service& s)
{
    if (shuttingDown) return OrvoError::ShutdownInProgress;
    if (s.deletePending) return OrvoError::ServiceMarkedForDelete;
    if (s.config.startType == StartType::Disabled) return OrvoError::ServiceDisabled;
    if (s.status.state != ServiceState::Stopped || s.launchWhenGone) return OrvoError::ServiceAlreadyRunning;
    s.generation = nextGeneration();
    if (s.config.type == ServiceType::KernelDriver) {
        if (!ServiceLauncher::fileExists(s.config.commandLine)) return OrvoError::FileNotFound;
        s.status = ServiceStatus{ServiceState::Running, AcceptControl::Stop, 0, 0, 0, 0};
        return 0;
    }
    if (s.pid != 0) return launchAfterPreviousEnds(s);
    qint64 pid = 0;
    int channel = -1;
    if (const Result launched = ServiceLauncher::launch(s.config.commandLine, &pid, &channel); !launched.ok())
        return launched.code();
    s.pid = pid;
    s.channel = channel;
    s.dispatched = false;
    s.stoppedReported = false;
    s.status = ServiceStatus{ServiceState::StartPending, 0, 0, 0, kInitialWaitHintMs, pid};
    s.notifier = new QSocketNotifier(channel, QSocketNotifier::Read, this);
    const QString name = s.config.name;
    connect(s.notifier, &QSocketNotifier::activated, this, [this, name] {
        if (auto it = services.find(name); it != services.end()) onChannelData(**it);
    });
    const quint64 generation = s.generation;
    QTimer::singleShot(kDispatcherTimeoutMs, this, [this, name, generation] {
        const auto it = services.find(name);
        if (it == services.end() || (*it)->generation != generation || (*it)->dispatched || !(*it)->pid)
            return;
        finishStart(**it, OrvoError::ServiceRequestTimeout);
        ServiceLauncher::kill((*it)->pid);
    });
    return 0;
}

// The previous process reported stopped but has not ended yet: launch once it
// has, and end it if it lingers past the dispatcher time-out.
int ServiceSupervisor::launchAfterPreviousEnds(Service& s)
{
    s.launchWhenGone = true;
    s.dispatched = false;
    const QString name = s.config.name;
    const qint64 old = s.pid;
    QTimer::singleShot(kDispatcherTimeoutMs, this, [this, name, old] {
        const auto it = services.find(name);
        if (it != services.end() && (*it)->pid == old && (*it)->launchWhenGone) ServiceLauncher::kill(old);
    });
    return 0;
}

void ServiceSupervisor::launch(Service& s)
{
    const int error = startService(s);
    if (error != 0) finishStart(s, error);
}

void ServiceSupervisor::finishStart(Service& s, int error)
{
    for (const Waiter& w : std::as_const(s.startWaiters))
        reply(w.socket, error);
    s.startWaiters.clear();
}

// --- the service's channel ---

void ServiceSupervisor::onChannelData(Service& s)
{
    char buffer[512];
    const ssize_t n = ::read(s.channel, buffer, sizeof buffer);
    if (n <= 0) {
        s.notifier->setEnabled(false); // the process is ending; the reaper takes it from here
        return;
    }
    s.inbox.append(buffer, n);
    for (qsizetype nl; (nl = s.inbox.indexOf('\n')) >= 0;) {
        const QByteArray line = s.inbox.left(nl);
        s.inbox.remove(0, nl + 1);
        if (line.startsWith("dispatch ")) onDispatch(s);
        if (line.startsWith("status ")) onStatusLine(s, line);
        if (line.startsWith("done ")) {
            const quint32 control = line.mid(5).toUInt();
            for (qsizetype i = 0; i < s.controlWaiters.size(); ++i) {
                if (s.controlWaiters[i].control != control) continue;
                ServiceStatus shown = s.status;
                reply(s.controlWaiters.takeAt(i).socket, 0, {{"status", shown.toJson()}});
                break;
            }
        }
    }
    if (s.inbox.size() > kMaxRequestBytes) s.inbox.clear();
}

void ServiceSupervisor::onDispatch(Service& s)
{
    s.dispatched = true;
    finishStart(s, 0);
}

void ServiceSupervisor::onStatusLine(Service& s, const QByteArray& line)
{
    const QList<QByteArray> f = line.split(' ');
    if (f.size() != 6) return;
    const quint32 state = f[1].toUInt();
    if (state < quint32(ServiceState::Stopped) || state > quint32(ServiceState::Running)) return;
    s.status.state = ServiceState(state);
    s.status.controlsAccepted = f[2].toUInt();
    s.status.win32ExitCode = f[3].toUInt();
    s.status.checkPoint = f[4].toUInt();
    s.status.waitHintMs = f[5].toUInt();
    if (s.status.state == ServiceState::Stopped) {
        s.stoppedReported = true;
        removeIfDeleted(s.config.name);
    }
}

void ServiceSupervisor::closeChannel(Service& s)
{
    delete s.notifier;
    s.notifier = nullptr;
    if (s.channel >= 0) ::close(s.channel);
    s.channel = -1;
    s.inbox.clear();
}

// --- controls ---

void ServiceSupervisor::opControl(QLocalSocket* socket, const Client& client, const QJsonObject& request)
{
    const auto control = ServiceControl(request.value("control").toInteger());
    const quint32 right = control == ServiceControl::Stop ? ServiceRight::Stop : ServiceRight::Interrogate;
    int error = 0;
    Service* s = find(client, request, right, &error);
    if (!s) return reply(socket, error);
    const QJsonObject status{{"status", s->status.toJson()}};
    if (control != ServiceControl::Stop && control != ServiceControl::Interrogate)
        return reply(socket, OrvoError::InvalidParameter);
    if (s->status.state == ServiceState::Stopped) return reply(socket, OrvoError::ServiceNotActive, status);
    if (control == ServiceControl::Interrogate) return reply(socket, 0, status);
    if (s->status.state != ServiceState::Running)
        return reply(socket, OrvoError::ServiceCannotAcceptControl, status);
    if (!(s->status.controlsAccepted & AcceptControl::Stop))
        return reply(socket, OrvoError::InvalidServiceControl, status);
    if (s->config.type == ServiceType::KernelDriver) {
        s->status = ServiceStatus{};
        removeIfDeleted(s->config.name);
        return reply(socket, 0, {{"status", ServiceStatus{}.toJson()}});
    }
    s->controlWaiters.append({socket, quint32(control)});
    ::send(s->channel, "control 1\n", 10, MSG_NOSIGNAL);
    const QString name = s->config.name;
    const QPointer<QLocalSocket> who(socket);
    QTimer::singleShot(kControlTimeoutMs, this, [this, name, who] {
        const auto it = services.find(name);
        if (it == services.end()) return;
        auto& waiters = (*it)->controlWaiters;
        for (qsizetype i = 0; i < waiters.size(); ++i) {
            if (waiters[i].socket == who) reply(waiters.takeAt(i).socket, OrvoError::ServiceRequestTimeout);
        }
    });
}

void ServiceSupervisor::finishControls(Service& s, int error)
{
    for (const Waiter& w : std::as_const(s.controlWaiters))
        reply(w.socket, error, {{"status", s.status.toJson()}});
    s.controlWaiters.clear();
}

// --- ended processes and restarts ---

void ServiceSupervisor::reapChildren()
{
    int code = 0;
    bool crashed = false;
    while (const qint64 pid = ServiceLauncher::reap(&code, &crashed)) {
        for (const auto& s : std::as_const(services)) {
            if (s->pid == pid) {
                onProcessEnded(*s, crashed);
                break;
            }
        }
    }
    if (shuttingDown) continueShutdown();
    checkIdle();
}

void ServiceSupervisor::onProcessEnded(Service& s, bool crashed)
{
    Q_UNUSED(crashed); // a clean exit without a stopped report is a failure all the same
    closeChannel(s);
    s.pid = 0;
    finishControls(s, s.stoppedReported ? 0 : int(OrvoError::ProcessAborted));
    if (s.launchWhenGone) { // a start waited for this process to end
        s.launchWhenGone = false;
        s.status = ServiceStatus{};
        const QString name = s.config.name;
        launch(s);
        removeIfDeleted(name); // deleted meanwhile: that start failed, the record goes
        return;
    }
    const bool failed = !s.stoppedReported;
    if (failed) s.status = ServiceStatus{ServiceState::Stopped, 0, OrvoError::ProcessAborted, 0, 0, 0};
    finishStart(s, OrvoError::ProcessAborted);
    const QString name = s.config.name;
    if (failed && !s.deletePending && !shuttingDown) scheduleRestart(s);
    removeIfDeleted(name);
}

void ServiceSupervisor::scheduleRestart(Service& s)
{
    const QList<int>& delays = s.failure.restartDelaysMs;
    if (delays.isEmpty()) return;
    if (nowMs() - s.lastFailureMs > qint64(s.failure.resetSeconds) * 1000) s.failures = 0;
    s.lastFailureMs = nowMs();
    const int delay = delays[qMin(++s.failures, int(delays.size())) - 1];
    const QString name = s.config.name;
    const quint64 generation = s.generation;
    ++pendingRestarts;
    // The failure action's delay is the least time before the restart: a
    // coarse timer of two seconds or more may fire up to 5% early.
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, name, generation] {
        --pendingRestarts;
        const auto it = services.find(name);
        if (it == services.end() || (*it)->generation != generation) return; // started or deleted meanwhile
        (*it)->status = ServiceStatus{};
        launch(**it);
    });
}

void ServiceSupervisor::removeIfDeleted(const QString& name)
{
    const auto it = services.find(name);
    if (it == services.end() || !(*it)->deletePending) return;
    if ((*it)->pid != 0 || (*it)->status.state != ServiceState::Stopped) return;
    QFile::remove(recordPath(name));
    services.erase(it);
}

// --- shutdown ---

void ServiceSupervisor::opShutdown(QLocalSocket* socket, const Client& client)
{
    if (client.uid != 0 || client.access != ServiceManager::AllAccess)
        return reply(socket, OrvoError::AccessDenied);
    shutdownRequester = socket;
    beginShutdown();
}

// Services that accept it hear shutdown; nothing is restarted from here on.
void ServiceSupervisor::beginShutdown()
{
    if (shuttingDown) return;
    shuttingDown = true;
    shutdownDeadline = nowMs() + kShutdownWaitMs;
    for (const auto& s : std::as_const(services)) {
        s->generation = nextGeneration();
        const bool accepts = s->status.controlsAccepted & AcceptControl::Shutdown;
        if (s->pid && s->status.state == ServiceState::Running && accepts)
            ::send(s->channel, "control 5\n", 10, MSG_NOSIGNAL);
    }
    continueShutdown();
}

void ServiceSupervisor::continueShutdown()
{
    bool alive = false;
    for (const auto& s : std::as_const(services)) {
        if (!s->pid) continue;
        alive = true;
        if (nowMs() > shutdownDeadline) ServiceLauncher::kill(s->pid);
    }
    if (alive) return;
    server.close();  // the socket is gone before the requester hears back
    ::close(lockFd); // a supervisor started from now on may take over at once
    lockFd = -1;
    reply(shutdownRequester, 0);
    QTimer::singleShot(0, this, &ServiceSupervisor::finished);
}

// --- idleness ---

// Nothing to supervise and nobody to answer: no service process (a stopped one
// still lingering counts), no start waiting for one to end, no restart pending,
// no client connected.
bool ServiceSupervisor::idle() const
{
    if (shuttingDown || !clients.isEmpty() || pendingRestarts > 0) return false;
    return std::none_of(services.cbegin(), services.cend(),
                        [](const auto& s) { return s->pid != 0 || s->launchWhenGone; });
}

void ServiceSupervisor::checkIdle()
{
    if (!idle()) {
        idleFor.invalidate();
        return;
    }
    if (!idleFor.isValid()) idleFor.start();
    if (idleFor.elapsed() < idleLimitMs) return;
    QFile marker(idleMarkerPath());
    if (marker.open(QIODevice::WriteOnly)) marker.close();
    beginShutdown();
}

void ServiceSupervisor::checkSocketStillOurs()
{
    // A removed pipe folder (a test's temporary folder) leaves nobody to talk to.
    if (inodeOf(ServiceManager::socketPath()) != socketInode) beginShutdown();
}

void ServiceSupervisor::watchTerminationSignals(int signalFd)
{
    auto* notifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
        notifier->setEnabled(false);
        beginShutdown();
    });
}

// --- records ---

QString ServiceSupervisor::recordPath(const QString& name) const
{
    return programDataDir() + QStringLiteral("/services/") + name + QStringLiteral(".json");
}

bool ServiceSupervisor::save(const Service& s) const
{
    const QString dir = programDataDir() + QStringLiteral("/services");
    if (!ensureDir(dir).ok()) return false;
    ::chmod(QFile::encodeName(dir).constData(), 0700);
    QJsonArray delays;
    for (int d : s.failure.restartDelaysMs)
        delays.append(d);
    const QJsonObject record{
        {"config", s.config.toJson()},
        {"failureActions", QJsonObject{{"resetSeconds", s.failure.resetSeconds}, {"delays", delays}}},
        {"accessRule", s.rule.text()},
        {"deletePending", s.deletePending}};
    QSaveFile file(recordPath(s.config.name));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(record).toJson());
    return file.commit();
}

void ServiceSupervisor::loadRecords()
{
    const QDir dir(programDataDir() + QStringLiteral("/services"));
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QJsonObject record = QJsonDocument::fromJson(f.readAll()).object();
        auto s = std::make_shared<Service>();
        s->config = ServiceConfig::fromJson(record.value("config").toObject());
        if (!validName(s->config.name) || record.value("deletePending").toBool()) {
            f.remove(); // a deletion that waited for a stop the machine never saw
            continue;
        }
        const QJsonObject failure = record.value("failureActions").toObject();
        s->failure.resetSeconds = failure.value("resetSeconds").toInt();
        for (const QJsonValue& d : failure.value("delays").toArray())
            s->failure.restartDelaysMs.append(d.toInt());
        if (!s->rule.parse(record.value("accessRule").toString()))
            s->rule.parse(ServiceAccessRule::kDefaultSddl);
        services.insert(s->config.name, s);
    }
}

} // namespace OrvoPlatform
