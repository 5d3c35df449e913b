// The service control manager on this machine: a supervisor program of our
// own, orvo-scm, that keeps one record per service, starts a service by
// launching its command line as a child, restarts it after a crash as its
// failure actions say, relays stop and shutdown controls to the service's
// dispatcher (service-dispatcher.h) and answers status queries with what the
// service reported. Every service of the system goes through it: the main
// service, the tunnel daemon and the split-tunnel driver service.
//
// Where things live:
// - the supervisor's socket: <pipeDir>/orvo-scm (ORVO_PIPE_DIR moves it);
// - records: <programDataDir>/services/<name>.json (ORVO_PROGRAMDATA moves them);
// - the program: $ORVO_SCM_PROGRAM, else orvo-scm beside the running program.
// The first root caller that finds no supervisor starts one; it runs until
// shutdownSupervisor(), until its socket file disappears, or until it has been
// idle for 10 s (no service process, no restart pending, no client connected;
// ORVO_SCM_IDLE_MS changes the time). The first start after shutdown (or ever)
// is the machine's boot: it starts every service whose start type is Auto; a
// start after an idle end is not.
//
// A ServiceManager is one connection, like an open manager handle: open one
// for a task and drop it after; a supervisor that went away in between gives
// 1053 until open() is called again.
//
// Every operation blocks until the supervisor answered and returns 0 or a
// Win32 error code (platform/error-codes.h); the codes callers meet:
//   5    access denied: not root, or the service's access rule refuses it
//   2    start: the program (or driver image) named by the command line is missing
//   123  a service name that is empty, too long or holds '/'
//   1052 control the service does not accept
//   1053 the service did not reach its dispatcher, or answer a control, in 30 s
//   1056 start of a service that is not stopped
//   1058 start of a disabled service
//   1060 no service of that name
//   1061 control while the service is start or stop pending
//   1062 control to a stopped service
//   1067 the service process ended before reaching its dispatcher
//   1072 the service is marked for deletion (create, start, delete again)
//   1073 create of an existing service
//   1338 an access rule that does not parse
#pragma once

#include "platform/models/service-access-rule.h"
#include "platform/result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace OrvoPlatform {

enum class ServiceType : quint32
{
    KernelDriver = 0x1, // no process: start checks the image file and marks it running
    OwnProcess = 0x10,  // one process per service, started from the command line
};

enum class StartType : quint32
{
    Auto = 2,     // started when the supervisor starts
    Demand = 3,   // started only by startService
    Disabled = 4, // never started (1058)
};

enum class ServiceState : quint32
{
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
};

enum class ServiceControl : quint32
{
    Stop = 1,
    Interrogate = 4, // answered by the supervisor with the last status
    Shutdown = 5,    // sent by the supervisor only, at shutdownSupervisor()
};

// Controls a service accepts, as it reports them in its status.
namespace AcceptControl {
constexpr quint32 Stop = 0x1;
constexpr quint32 Shutdown = 0x4;
} // namespace AcceptControl

struct ServiceConfig
{
    QString name;
    QString displayName;
    ServiceType type = ServiceType::OwnProcess;
    StartType startType = StartType::Demand;
    // Own process: the program and its arguments, quoted as on Windows:
    // "\"/usr/lib/orvo/orvo-service\" --service". Kernel driver: the image path.
    QString commandLine;
    // Recorded and reported; services named here that have no record are
    // taken as always running (the system's own, such as "Nsi" and "TcpIp").
    QStringList dependencies;

    QJsonObject toJson() const;
    static ServiceConfig fromJson(const QJsonObject& json);
};

// Restart after a crash: the n-th failure within the reset period uses the
// n-th delay, the last delay repeats; the count falls back to zero after
// `resetSeconds` without a failure. No delays: a crashed service stays stopped.
struct FailureActions
{
    int resetSeconds = 0;
    QList<int> restartDelaysMs;
};

struct ServiceStatus
{
    ServiceState state = ServiceState::Stopped;
    quint32 controlsAccepted = 0; // AcceptControl bits
    quint32 win32ExitCode = 0;    // 1067 after a crash
    quint32 checkPoint = 0;
    quint32 waitHintMs = 0;
    qint64 processId = 0; // 0 while stopped

    QJsonObject toJson() const;
    static ServiceStatus fromJson(const QJsonObject& json);
};

class ServiceManager
{
public:
    enum ManagerAccess : quint32
    {
        Connect = 0x1,       // status queries and what service rules allow: any user
        AllAccess = 0xF003F, // create, change, delete: root only
    };

    ServiceManager();
    ~ServiceManager(); // closes the connection
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // Connects to the supervisor, starting it when the caller is root and none
    // runs. 5 when `access` needs root and the caller is not, or when no
    // supervisor runs and the caller may not start one.
    Result open(ManagerAccess access);

    // Creates the record (root). Access rule: the default until setAccessRule.
    Result createService(const ServiceConfig& config);
    // 0 when the service exists and the caller holds `rights` (ServiceRight bits).
    Result openService(const QString& name, quint32 rights);
    Result queryConfig(const QString& name, ServiceConfig* config);
    // Replaces the record's configuration (not its name); takes effect at the next start.
    Result changeConfig(const QString& name, const ServiceConfig& config);
    Result setFailureActions(const QString& name, const FailureActions& actions);
    Result setAccessRule(const QString& name, const ServiceAccessRule& rule);

    // Launches the service and returns once its dispatcher connected (the
    // service then reports start pending, running ... itself).
    Result startService(const QString& name);
    // Relays `control` to the service's control handler and returns once the
    // handler returned; `status` gets the status after it.
    Result controlService(const QString& name, ServiceControl control, ServiceStatus* status = nullptr);
    Result queryStatus(const QString& name, ServiceStatus* status);
    // Marks the service for deletion; the record goes once it is stopped.
    Result deleteService(const QString& name);

    // Root: sends shutdown to every running service that accepts it, waits up
    // to 20 s for the processes to end (then kills them), and ends the supervisor.
    Result shutdownSupervisor();

    // The supervisor's socket.
    static QString socketPath();

private:
    int call(const QJsonObject& request, QJsonObject* reply = nullptr);
    int connectOnce();

    int fd = -1;
    bool closedUnanswered = false; // the last call lost its connection before an answer
};

} // namespace OrvoPlatform
