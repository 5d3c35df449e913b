// XrayBackend: the xray host and tun2socks (started from the owner's thread,
// in process groups of their own that end with it), the waits for the SOCKS
// inbound and the adapter, and the adapter left behind by a stopped tun2socks.
#include "platform/child-process.h"
#include "platform/file-access.h"
#include "platform/netlink-addresses.h"
#include "platform/netlink-routes.h"
#include "platform/paths.h"
#include "service/backends/xray-backend.h"
#include "service/backends/xray-output-log.h"
#include "service/backends/xray-probes.h"
#include "service/core/service-log.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using OrvoPlatform::ChildProcess;
using OrvoPlatform::NetLuid;

namespace {

constexpr int kInboundSliceMs = 250; // between looks at whether the host is still there
constexpr int kPortPollMs = 20;

// The configuration holds the profile's credentials: a fresh file only root reads.
bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    if (!OrvoPlatform::ensureDir(QFileInfo(path).absolutePath()).ok()) return false;
    if (QFile::exists(path) && !QFile::remove(path)) return false;
    return OrvoPlatform::FileAccess::appendNoFollow(path, bytes, 0600).ok();
}

} // namespace

QString XrayBackend::programPath(const char* name) const
{
    const QString folder = programFolder.isEmpty() ? OrvoPlatform::applicationDir() : programFolder;
    return folder + QLatin1Char('/') + QLatin1String(name);
}

QString XrayBackend::dataPath(const char* name) const
{
    return OrvoPlatform::programDataDir() + QLatin1Char('/') + QLatin1String(name);
}

quint32 XrayBackend::hostInterfaceIndex() const
{
    if (routes.isCaptured()) return routes.physicalIfIndex();
    quint32 index = 0;
    OrvoPlatform::NetlinkRoutes::bestInterface(endpoint, &index);
    return index;
}

bool XrayBackend::startXrayHost(QString* error)
{
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        if (xrayHost) return true;
    }
    const QString program = programPath("orvo-xrayhost");
    qputenv("XRAY_LOCATION_ASSET", QFile::encodeName(QFileInfo(program).absolutePath()));
    if (!QFileInfo::exists(program)) {
        *error = QStringLiteral("orvo-xrayhost not found next to the service");
        return false;
    }
    const QString config = dataPath("xray-client.json");
    if (!writePrivateFile(config, writeClientConfig().toUtf8())) {
        *error = QStringLiteral("cannot write xray-client.json");
        return false;
    }
    // The host appends v2ray's output itself, with the roll-over and its lock;
    // what it writes before that lands here.
    const QString log = dataPath("xray-host.log");
    OrvoService::rotateLogFile(log, OrvoService::kDaemonLogLimit);
    OrvoPlatform::FileAccess::ensureFileMode(log, OrvoService::kProgramLogMode);
    QFile logFile(log);
    const bool logOpen = logFile.open(QIODevice::WriteOnly | QIODevice::Append);
    ChildProcess::Options o;
    o.program = program;
    o.arguments = {config, log, QString::number(hostInterfaceIndex())};
    o.workingDirectory = QFileInfo(program).absolutePath();
    o.outputDescriptor = logOpen ? logFile.handle() : -1;
    OrvoPlatform::Result started;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(o, &started);
    if (!child) {
        *error = QStringLiteral("CreateProcess(xrayhost) failed (error %1)").arg(started.code());
        return false;
    }
    appendLog(QStringLiteral("xray host started (pid %1)").arg(child->pid()));
    std::lock_guard<std::mutex> lock(teardownMutex);
    xrayHost = std::move(child);
    return true;
}

bool XrayBackend::startTun2socks(QString* error)
{
    {
        std::lock_guard<std::mutex> lock(teardownMutex);
        if (tun2socks) return true;
    }
    const QString program = programPath("orvo-tun2socks");
    if (!QFileInfo::exists(program)) {
        *error = QStringLiteral("orvo-tun2socks not found next to the service");
        return false;
    }
    auto log = std::make_unique<XrayOutputLog>(dataPath("tun2socks-run.log"));
    OrvoPlatform::FileAccess::ensureFileMode(dataPath("tun2socks-run.log"), OrvoService::kProgramLogMode);
    ChildProcess::Options o;
    o.program = program;
    o.arguments = {QStringLiteral("-device"),
                   QLatin1String(kAdapterName),
                   QStringLiteral("-proxy"),
                   QStringLiteral("socks5://127.0.0.1:%1").arg(socksPort()),
                   QStringLiteral("-mtu"),
                   QString::number(kMtu),
                   QStringLiteral("-tun-post-up"),
                   QStringLiteral("netsh interface ip set address name=ORVO source=static addr=%1 "
                                  "mask=255.255.128.0")
                       .arg(QLatin1String(kAdapterAddress)),
                   QStringLiteral("-loglevel"),
                   QStringLiteral("info")};
    o.workingDirectory = QFileInfo(program).absolutePath();
    o.captureOutput = true;
    OrvoPlatform::Result started;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(o, &started);
    if (!child) {
        *error = QStringLiteral("CreateProcess(tun2socks) failed (error %1)").arg(started.code());
        return false;
    }
    appendLog(QStringLiteral("tun2socks started (pid %1)").arg(child->pid()));
    std::lock_guard<std::mutex> lock(teardownMutex);
    tun2socks = std::move(child);
    tun2socksLog = std::move(log);
    tun2socksPump = std::thread([c = tun2socks.get(), l = tun2socksLog.get()] { l->pump(*c); });
    return true;
}

// The group kill reaps the host alone; v2ray under it may still be ending.
// Its inbound is what the next host needs, so that is waited for.
void XrayBackend::stopXrayHostLocked()
{
    if (!xrayHost) return;
    QElapsedTimer t;
    t.start();
    xrayHost->stop(timings.stopMs);
    xrayHost.reset();
    while (!XrayProbes::checkPortFree(socksPort(), nullptr) && t.elapsed() < timings.stopMs)
        QThread::msleep(kPortPollMs);
    appendLog(QStringLiteral("xray host stopped"));
}

void XrayBackend::stopTun2socksLocked()
{
    if (!tun2socks) return;
    tun2socks->stop(timings.stopMs);
    if (tun2socksPump.joinable()) tun2socksPump.join(); // its output ends with it
    tun2socks.reset();
    tun2socksLog.reset();
    appendLog(QStringLiteral("tun2socks stopped"));
    disableOrphanAdapter();
}

void XrayBackend::stopProgramsLocked()
{
    stopTun2socksLocked();
    stopXrayHostLocked();
}

// The adapter goes with tun2socks here; one that outlived it is taken down.
void XrayBackend::disableOrphanAdapter()
{
    OrvoPlatform::LinkInfo link;
    if (OrvoPlatform::NetlinkLinks::findByName(QLatin1String(kAdapterName), &link) == 0)
        OrvoPlatform::NetlinkLinks::setUp(link.index, false);
    appendLog(QStringLiteral("orphan ORVO adapter disabled"));
}

bool XrayBackend::hostEnded()
{
    std::lock_guard<std::mutex> lock(teardownMutex);
    return xrayHost && xrayHost->waitForExit(0);
}

// The inbound wait, in slices: a host that ended (it refused the
// configuration, or v2ray did) fails the wait at once.
bool XrayBackend::waitForInbound(QString* error)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        const qint64 left = timings.inboundMs - t.elapsed();
        if (XrayProbes::waitSocksInbound(socksPort(), int(qBound<qint64>(1, left, qint64(kInboundSliceMs))),
                                         error))
            return true;
        if (hostEnded()) {
            *error = QStringLiteral("the xray host ended before its socks inbound came up (its reason is in "
                                    "xray-host.log)");
            return false;
        }
        if (t.elapsed() >= timings.inboundMs) return false; // with the probe's own text
    }
}

// The adapter counts once it is up: tun2socks gives it its address first,
// and Linux routes nothing through a link that is down.
bool XrayBackend::waitForAdapter(NetLuid* luid, QString* error)
{
    for (int round = 0; round < timings.adapterRounds; ++round) {
        OrvoPlatform::LinkInfo link;
        if (OrvoPlatform::NetlinkLinks::findByName(QLatin1String(kAdapterName), &link) == 0 &&
            link.operStatus == OrvoPlatform::OperUp) {
            *luid = link.luid;
            return true;
        }
        QThread::msleep(ulong(timings.adapterDelayMs));
    }
    *luid = 0;
    *error = QStringLiteral("ORVO adapter (tun2socks) did not appear in 10s");
    return false;
}

bool XrayBackend::waitForAdapterIpv6(NetLuid luid)
{
    for (int round = 0; round < timings.adapterRounds; ++round) {
        QList<OrvoPlatform::UnicastAddressRow> rows;
        if (OrvoPlatform::NetlinkAddresses::list(OrvoPlatform::FamilyV6, &rows) == 0) {
            for (const OrvoPlatform::UnicastAddressRow& row : rows) {
                const bool linkLocal = row.address.bytes[0] == 0xFE && (row.address.bytes[1] & 0xC0) == 0x80;
                if (row.interfaceLuid == luid && !linkLocal) return true;
            }
        }
        QThread::msleep(ulong(timings.adapterDelayMs));
    }
    return false;
}
