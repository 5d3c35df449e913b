// The client half of the supervisor's protocol: one JSON object per line on
// a blocking local socket, each request answered by one object with "error".
// See unix(7).
#include "platform/models/service-manager.h"

#include "platform/error-codes.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace OrvoPlatform {

namespace {

// Longest wait for one answer: a start or control may take the service's 30 s.
constexpr int kReplyTimeoutMs = 45000;
// Time a newly spawned supervisor gets to open its socket; connectOnce() tries every 50 ms, so up
// to 100 times.
constexpr int kSpawnWaitMs = 5000;

QString supervisorProgram()
{
    const QString over = qEnvironmentVariable("ORVO_SCM_PROGRAM");
    return over.isEmpty() ? applicationDir() + QStringLiteral("/orvo-scm") : over;
}

int connectSocket(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un addr{};
    // An equal length is refused too, because the path needs room for the terminating zero that
    // the zeroed `addr` supplies.
    if (size_t(encoded.size()) >= sizeof addr.sun_path) return -1;
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
    ::close(fd);
    return -1;
}

bool spawnSupervisor()
{
    // Started detached so that the supervisor outlives this process, with null streams so that it
    // does not hold the caller's terminal or pipes open. True means only that it was launched;
    // connectOnce() waits for the socket.
    QProcess p;
    p.setProgram(supervisorProgram());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return QFileInfo(p.program()).isExecutable() && p.startDetached();
}

bool sendAll(int fd, const QByteArray& bytes)
{
    // send() may take only part of the bytes, so the loop continues from `done`.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// One answer line; false on time-out or when the supervisor closed the
// connection (`closed` then true).
bool readLine(int fd, QByteArray* line, bool* closed)
{
    // Reading byte by byte takes nothing beyond the newline from the socket, as no buffer is kept
    // between calls.
    char c;
    pollfd p{fd, POLLIN, 0};
    while (true) {
        // The limit applies to each wait, so it restarts with every byte received. A time-out
        // before the first byte leaves `closed` as call() set it, false.
        if (::poll(&p, 1, kReplyTimeoutMs) <= 0) return false;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        *closed = n == 0 || (n < 0 && errno == ECONNRESET);
        if (n <= 0) return false;
        if (c == '\n') return true;
        line->append(c);
    }
}

QJsonArray toArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

QJsonObject ServiceConfig::toJson() const
{
    // The enums and unsigned numbers are cast because QJsonValue has no constructor for them. The
    // keys must stay the ones fromJson() reads.
    return {{"name", name},
            {"displayName", displayName},
            {"type", qint64(type)},
            {"startType", qint64(startType)},
            {"commandLine", commandLine},
            {"dependencies", toArray(dependencies)}};
}

ServiceConfig ServiceConfig::fromJson(const QJsonObject& json)
{
    ServiceConfig c;
    c.name = json.value("name").toString();
    c.displayName = json.value("displayName").toString();
    // A missing or non-numeric value becomes own process here and demand start below, the same
    // defaults as in the struct.
    c.type = ServiceType(json.value("type").toInteger(qint64(ServiceType::OwnProcess)));
    c.startType = StartType(json.value("startType").toInteger(qint64(StartType::Demand)));
    c.commandLine = json.value("commandLine").toString();
    for (const QJsonValue& v : json.value("dependencies").toArray())
        c.dependencies.append(v.toString());
    return c;
}

QJsonObject ServiceStatus::toJson() const
{
    return {{"state", qint64(state)},
            {"controlsAccepted", qint64(controlsAccepted)},
            {"win32ExitCode", qint64(win32ExitCode)},
            {"checkPoint", qint64(checkPoint)},
            {"waitHint", qint64(waitHintMs)},
            {"processId", processId}};
}

ServiceStatus ServiceStatus::fromJson(const QJsonObject& json)
{
    ServiceStatus s;
    // Missing fields read as stopped with zeros, the same as a default ServiceStatus.
    s.state = ServiceState(json.value("state").toInteger(qint64(ServiceState::Stopped)));
    s.controlsAccepted = quint32(json.value("controlsAccepted").toInteger());
    s.win32ExitCode = quint32(json.value("win32ExitCode").toInteger());
    s.checkPoint = quint32(json.value("checkPoint").toInteger());
    s.waitHintMs = quint32(json.value("waitHint").toInteger());
    s.processId = json.value("processId").toInteger();
    return s;
}

QString ServiceManager::socketPath()
{
    return pipeDir() + QStringLiteral("/orvo-scm");
}

ServiceManager::ServiceManager() = default;

ServiceManager::~ServiceManager()
{
    if (fd >= 0) ::close(fd);
}

int ServiceManager::connectOnce()
{
    fd = connectSocket(socketPath());
    // Only root goes on to spawn; any other caller gets access denied whenever the first connect
    // fails.
    if (fd >= 0 || ::geteuid() != 0) return fd >= 0 ? 0 : int(OrvoError::AccessDenied);
    if (!spawnSupervisor()) return OrvoError::FileNotFound;
    for (int waited = 0; fd < 0 && waited < kSpawnWaitMs; waited += 50) {
        ::usleep(50 * 1000);
        fd = connectSocket(socketPath());
    }
    return fd >= 0 ? 0 : int(OrvoError::ServiceRequestTimeout);
}

Result ServiceManager::open(ManagerAccess access)
{
    // The old connection is dropped first, so a failed connect leaves the manager with none and
    // call() then returns InvalidParameter.
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (access == AllAccess && ::geteuid() != 0) return OrvoError::AccessDenied;
    // A supervisor that ends for idleness just as we connect closes without an
    // answer; the second try starts a new one.
    for (int attempt = 0;; ++attempt) {
        if (const int code = connectOnce(); code != 0) return code;
        const int code = call({{"op", "hello"}, {"access", qint64(access)}});
        // Retries once, and only when the connection closed without an answer; a time-out or an
        // error answer is returned directly.
        if (!closedUnanswered || attempt > 0) return code;
        ::close(fd);
        fd = -1;
    }
}

int ServiceManager::call(const QJsonObject& request, QJsonObject* reply)
{
    if (fd < 0) return OrvoError::InvalidParameter; // no open() yet: an invalid handle
    QByteArray line;
    // Compact JSON holds no raw newline, so the one added here marks the end of the request.
    closedUnanswered = !sendAll(fd, QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    // After the shutdown `fd` keeps its number but carries nothing more: later calls fail with
    // ServiceRequestTimeout until open() replaces it. A failed send counts as closed, which open()
    // tests before its retry.
    if (closedUnanswered || !readLine(fd, &line, &closedUnanswered)) {
        // A late answer must not pass for the next request's: this connection is done.
        ::shutdown(fd, SHUT_RDWR);
        return OrvoError::ServiceRequestTimeout;
    }
    // Text that is not a JSON object gives an empty one, and with it GenFailure below.
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    // Filled for error answers as well, which controlService() relies on.
    if (reply) *reply = answer;
    return int(answer.value("error").toInteger(OrvoError::GenFailure));
}

Result ServiceManager::createService(const ServiceConfig& config)
{
    return call({{"op", "create"}, {"config", config.toJson()}});
}

Result ServiceManager::openService(const QString& name, quint32 rights)
{
    return call({{"op", "open"}, {"name", name}, {"rights", qint64(rights)}});
}

Result ServiceManager::queryConfig(const QString& name, ServiceConfig* config)
{
    QJsonObject reply;
    const int code = call({{"op", "config"}, {"name", name}}, &reply);
    // `config` is written only on success and may be null when just the code matters.
    if (code == 0 && config) *config = ServiceConfig::fromJson(reply.value("config").toObject());
    return code;
}

Result ServiceManager::changeConfig(const QString& name, const ServiceConfig& config)
{
    return call({{"op", "change"}, {"name", name}, {"config", config.toJson()}});
}

Result ServiceManager::setFailureActions(const QString& name, const FailureActions& actions)
{
    // The order is kept, as a delay's position says which failure it belongs to.
    QJsonArray delays;
    for (int d : actions.restartDelaysMs)
        delays.append(d);
    return call({{"op", "failureActions"},
                 {"name", name},
                 {"resetSeconds", actions.resetSeconds},
                 {"delays", delays}});
}

Result ServiceManager::setAccessRule(const QString& name, const ServiceAccessRule& rule)
{
    // Sends the text that parse() accepted, not the decoded entries, so the rights go out as they
    // were written.
    return call({{"op", "accessRule"}, {"name", name}, {"sddl", rule.text()}});
}

Result ServiceManager::startService(const QString& name)
{
    return call({{"op", "start"}, {"name", name}});
}

Result ServiceManager::controlService(const QString& name, ServiceControl control, ServiceStatus* status)
{
    QJsonObject reply;
    const int code = call({{"op", "control"}, {"name", name}, {"control", qint64(control)}}, &reply);
    // Unlike in queryStatus(), a status that comes with an error is passed on too, so a refused
    // control can still show the service's state.
    if (status && reply.contains("status"))
        *status = ServiceStatus::fromJson(reply.value("status").toObject());
    return code;
}

Result ServiceManager::queryStatus(const QString& name, ServiceStatus* status)
{
    QJsonObject reply;
    const int code = call({{"op", "status"}, {"name", name}}, &reply);
    if (code == 0 && status) *status = ServiceStatus::fromJson(reply.value("status").toObject());
    return code;
}

Result ServiceManager::deleteService(const QString& name)
{
    return call({{"op", "delete"}, {"name", name}});
}

Result ServiceManager::shutdownSupervisor()
{
    // The 20 s that services get to end fits within kReplyTimeoutMs. The supervisor ends
    // afterwards, so further calls on this manager need open() again.
    return call({{"op", "shutdown"}});
}

} // namespace OrvoPlatform
