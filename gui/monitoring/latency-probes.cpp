#include "gui/monitoring/latency-probes.h"

#include "gui/monitoring/health-clock.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Not the global pool: Qt's raster engine spreads a large gradient fill over
// that one and waits for it, so a probe waiting there for a reply held up the
// window's paint on a machine with few cores. Owned by the application, so it
// waits for its runs only at the very end, after the window and the tray icon,
// as the global pool did. Three threads: one run of each probe at a time.
QThreadPool* probePool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(3);
    }
    return pool;
}

LatencyProbes::Measures& measuresInForce()
{
    static LatencyProbes::Measures measures;
    return measures;
}

} // namespace

LatencyProbes::Measures LatencyProbes::defaultMeasures()
{
    return measuresInForce();
}

void LatencyProbes::setDefaultMeasures(Measures measures)
{
    measuresInForce() = std::move(measures);
}

LatencyProbes::Measures LatencyProbes::offlineMeasures()
{
    Measures offline;
    offline.current = [](const QString&, int) { return -1; };
    offline.servers = [](const QList<ServerProbeTarget>& targets, const ServerLatencyReport&) {
        QMap<QString, int> result;
        for (const ServerProbeTarget& target : targets)
            result.insert(target.path, -1);
        return result;
    };
    offline.services = [](const QList<ServiceProbeTarget>& targets) {
        return QList<int>(targets.size(), -1);
    };
    return offline;
}

LatencyProbes::LatencyProbes(Sources sources, QObject* parent) : LatencyProbes(std::move(sources), {}, parent)
{
}

LatencyProbes::LatencyProbes(Sources sources, Measures measures, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), measures_(std::move(measures))
{
}

bool LatencyProbes::latencyRunning() const
{
    return latencyWatcher_ && latencyWatcher_->isRunning();
}

bool LatencyProbes::serversRunning() const
{
    return serversWatcher_ && serversWatcher_->isRunning();
}

bool LatencyProbes::servicesRunning() const
{
    return servicesWatcher_ && servicesWatcher_->isRunning();
}

void LatencyProbes::probeLatency()
{
    const CurrentServerTarget target = currentServerTarget(sources_.currentProfile());
    if (target.host.isEmpty()) return;
    if (!latencyWatcher_) {
        latencyWatcher_ = new QFutureWatcher<int>(this);
        connect(latencyWatcher_, &QFutureWatcher<int>::finished, this, &LatencyProbes::onLatencyProbed);
        latencyTimer_ = new QTimer(this);
        latencyTimer_->setInterval(kIntervalMs);
        connect(latencyTimer_, &QTimer::timeout, this, &LatencyProbes::latencyTick);
        latencyTimer_->start();
    }
    if (latencyRunning()) return;
    // Requests for a host already probed wait for the timer: status answers and
    // the completion's own refresh would otherwise start runs back to back.
    if (target.host == latencyProbeHost_) return;
    latencyTimer_->start();
    startLatencyRun(target);
}

void LatencyProbes::latencyTick()
{
    const CurrentServerTarget target = currentServerTarget(sources_.currentProfile());
    if (target.host.isEmpty() || !latencyWatcher_ || latencyRunning()) return;
    startLatencyRun(target);
}

void LatencyProbes::startLatencyRun(const CurrentServerTarget& target)
{
    if (target.host != latencyHost_) {
        latencyHost_ = target.host;
        latencyMs_ = -1;
        latencyOkAt_ = QDateTime();
    }
    latencyProbeHost_ = target.host;
    latencyWatcher_->setFuture(QtConcurrent::run(probePool(), measures_.current, target.host, target.port));
}

void LatencyProbes::onLatencyProbed()
{
    const int ms = latencyWatcher_->result();
    if (latencyProbeHost_ == latencyHost_) {
        latencyMs_ = ms;
        if (ms >= 0) latencyOkAt_ = HealthClock::now();
    }
    emit latencyProbed(ms);
}

namespace {

// The measure's results become the future's, each as it comes; what the
// measure returns without having told it (or told otherwise) follows at the
// end, so the run's map is the one the measure returned.
void runServersMeasure(QPromise<ServerLatency>& promise, const LatencyProbes::Measures& measures,
                       const QList<ServerProbeTarget>& targets)
{
    QMutex lock;
    QHash<QString, int> told;
    const QMap<QString, int> all = measures.servers(targets, [&](const QString& path, int ms) {
        const QMutexLocker hold(&lock);
        told.insert(path, ms);
        promise.addResult(ServerLatency{path, ms});
    });
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const auto seen = told.constFind(it.key());
        if (seen == told.cend() || *seen != it.value())
            promise.addResult(ServerLatency{it.key(), it.value()});
    }
}

} // namespace

void LatencyProbes::probeServersLatency()
{
    if (serversRunning()) return;
    if (!serversWatcher_) {
        serversWatcher_ = new QFutureWatcher<ServerLatency>(this);
        connect(serversWatcher_, &QFutureWatcher<ServerLatency>::resultsReadyAt, this,
                &LatencyProbes::onServerResults);
        connect(serversWatcher_, &QFutureWatcher<ServerLatency>::finished, this,
                &LatencyProbes::onServersProbed);
    }
    QList<ServerProbeTarget> targets;
    for (const QString& path : sources_.serverFiles())
        targets.append(serverProbeTarget(path, ServerStore::configFromFile(path)));
    serversWatcher_->setFuture(QtConcurrent::run(probePool(), runServersMeasure, measures_, targets));
}

void LatencyProbes::onServerResults(int begin, int end)
{
    const QFuture<ServerLatency> run = serversWatcher_->future();
    for (int i = begin; i < end; ++i) {
        const ServerLatency one = run.resultAt(i);
        emit serverLatencyMeasured(one.path, one.ms);
    }
}

void LatencyProbes::onServersProbed()
{
    QMap<QString, int> all;
    for (const ServerLatency& one : serversWatcher_->future().results())
        all.insert(one.path, one.ms);
    serverLatency_ = all;
    emit serversLatencyProbed();
}

void LatencyProbes::probeServices()
{
    const QList<ServiceProbeTarget> targets = sources_.services();
    if (servicesRunning()) return;
    if (!servicesWatcher_) {
        servicesWatcher_ = new QFutureWatcher<QList<int>>(this);
        connect(servicesWatcher_, &QFutureWatcher<QList<int>>::finished, this,
                [this] { emit servicesProbed(servicesWatcher_->result()); });
    }
    servicesWatcher_->setFuture(QtConcurrent::run(probePool(), measures_.services, targets));
}

void LatencyProbes::startServicePacing()
{
    if (!healthProbeTimer_) {
        healthProbeTimer_ = new QTimer(this);
        healthProbeTimer_->setInterval(kIntervalMs);
        connect(healthProbeTimer_, &QTimer::timeout, this, &LatencyProbes::probeServices);
    }
    healthProbeTimer_->start();
}

void LatencyProbes::stopServicePacing()
{
    if (healthProbeTimer_) healthProbeTimer_->stop();
}
