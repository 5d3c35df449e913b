// A service for the supervisor tests:
//   fake-service <name> <normal|slow-start|no-stop|exit-early|linger>
//   fake-service client <status|start|open-all|control-stop> <name>   (prints the code)
#include "platform/models/service-dispatcher.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using namespace OrvoPlatform;

std::mutex lock;
std::condition_variable wake;
// Set by the control handler under lock and read by the wait in serviceMain, so a stop that comes
// before the wait begins is not lost.
bool stopAsked = false;
quint32 checkPoint = 0;
QString serviceName;
QByteArray mode;

void report(ServiceState state, quint32 controls, quint32 waitHint = 0)
{
    // The check point grows by one with each report. A normal run stopped once counts from 1 to 5:
    // StartPending twice, Running, StopPending, Stopped.
    ServiceDispatcher::reportStatus({state, controls, 0, ++checkPoint, waitHint, 0});
}

void serviceMain()
{
    ServiceDispatcher::registerControlHandler(serviceName, [](ServiceControl c) {
        if (c != ServiceControl::Stop && c != ServiceControl::Shutdown) return;
        std::lock_guard<std::mutex> g(lock);
        report(ServiceState::StopPending, 0, 5000);
        stopAsked = true;
        wake.notify_all();
    });
    const quint32 accepts = mode == "no-stop" ? 0 : AcceptControl::Stop | AcceptControl::Shutdown;
    report(ServiceState::StartPending, accepts, 5000);
    // slow-start stays pending for about 1600 ms in all and the other modes for about 200 ms, both
    // below the wait hint of 5000.
    std::this_thread::sleep_for(std::chrono::milliseconds(mode == "slow-start" ? 1500 : 100));
    report(ServiceState::StartPending, accepts, 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    report(ServiceState::Running, accepts);
    std::unique_lock<std::mutex> g(lock);
    wake.wait(g, [] { return stopAsked; });
    g.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    report(ServiceState::Stopped, 0, 3000);
    // linger keeps serviceMain from returning for 600 ms after Stopped has been reported.
    if (mode == "linger") std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

int client(const QByteArray& op, const QString& name)
{
    ServiceManager scm;
    // Later steps run only while code is 0, so a failed open is what gets printed. open-all
    // matches none of them and prints the result of opening alone.
    int code = scm.open(op == "open-all" ? ServiceManager::AllAccess : ServiceManager::Connect);
    ServiceStatus status;
    if (code == 0 && op == "status") code = scm.queryStatus(name, &status);
    if (code == 0 && op == "start") code = scm.startService(name);
    if (code == 0 && op == "control-stop") code = scm.controlService(name, ServiceControl::Stop);
    std::printf("%d\n", code);
    // The exit code is 0 even when the operation failed; callers read the result from the printed
    // number.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    if (QByteArray(argv[1]) == "client" && argc >= 4) return client(argv[2], QString::fromUtf8(argv[3]));
    serviceName = QString::fromUtf8(argv[1]);
    mode = argv[2];
    // Leaves before the dispatcher is entered, so serviceMain never runs and no status is
    // reported.
    if (mode == "exit-early") return 3;
    const int code = ServiceDispatcher::run(serviceName, serviceMain);
    if (code != 0) std::printf("%d\n", code);
    return code == 0 ? 0 : 1;
}
