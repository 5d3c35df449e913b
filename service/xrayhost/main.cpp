// orvo-xrayhost <configuration> <host log> <interface index>: runs Debian's
// v2ray on the client configuration and appends its output to the host log.
// v2ray shares this program's process group and gets the parent-death signal,
// so killing the group or this program ends both.
//
// Outbound sockets carry the kill switch's permit mark. They are not pinned to
// the interface: v2ray 4.34 offers no such socket option and a Go program
// cannot be made to take one from outside; the backend's host route to the
// server sends them through the physical interface.
#include "platform/child-process.h"
#include "platform/error-codes.h"
#include "platform/file-access.h"
#include "platform/filter-engine.h"
#include "platform/netlink-links.h"
#include "service/backends/xray-output-log.h"
#include "service/xrayhost/xray-host-config.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

int failStart(XrayOutputLog& log, const QString& reason)
{
    log.appendLine(QStringLiteral("xray host: start failed: %1").arg(reason));
    return 1;
}

// The configuration v2ray reads, beside the client configuration, owner-only.
bool writeV2rayConfig(const QString& clientPath, const QByteArray& config, QString* path)
{
    *path = QFileInfo(clientPath).absolutePath() + QStringLiteral("/xray-host-v2ray.json");
    QFile::remove(*path);
    return OrvoPlatform::FileAccess::appendNoFollow(*path, config, 0600).ok();
}

void logInterface(XrayOutputLog& log, quint32 index)
{
    OrvoPlatform::LinkInfo link;
    if (index != 0 && OrvoPlatform::NetlinkLinks::find(index, &link) == 0)
        log.appendLine(QStringLiteral("xray host: outbound interface %1 (%2)").arg(index).arg(link.name));
    else
        log.appendLine(QStringLiteral("xray host: warning: no interface with index %1").arg(index));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: orvo-xrayhost <configuration> <host log> <interface index>\n");
        return 2;
    }
    XrayOutputLog log(args[2]);
    QFile clientFile(args[1]);
    if (!clientFile.open(QIODevice::ReadOnly)) return failStart(log, "cannot read " + args[1]);
    QByteArray config;
    QStringList warnings;
    QString error;
    if (!XrayHostConfig::prepare(clientFile.readAll(), OrvoPlatform::kPermitSocketMark, &config, &warnings,
                                 &error))
        return failStart(log, error);
    for (const QString& w : warnings)
        log.appendLine("xray host: warning: " + w);
    logInterface(log, args[3].toUInt());
    QString v2rayConfig;
    if (!writeV2rayConfig(args[1], config, &v2rayConfig))
        return failStart(log, "cannot write " + v2rayConfig);
    // The service names the data folder for the Xray name; v2ray reads its own.
    if (qEnvironmentVariableIsSet("XRAY_LOCATION_ASSET"))
        qputenv("V2RAY_LOCATION_ASSET", qgetenv("XRAY_LOCATION_ASSET"));

    OrvoPlatform::ChildProcess::Options o;
    o.program = QStandardPaths::findExecutable("v2ray");
    o.arguments = {"-config", v2rayConfig};
    o.captureOutput = true;
    o.ownGroup = false;
    OrvoPlatform::Result started(OrvoError::FileNotFound);
    auto v2ray = o.program.isEmpty() ? nullptr : OrvoPlatform::ChildProcess::start(o, &started);
    if (!v2ray) return failStart(log, QStringLiteral("cannot start v2ray (error %1)").arg(started.code()));
    log.appendLine(QStringLiteral("xray host: v2ray started (pid %1)").arg(v2ray->pid()));
    log.pump(*v2ray);
    v2ray->stop();
    log.appendLine(QStringLiteral("xray host: v2ray exited (code %1)").arg(v2ray->exitCode()));
    return v2ray->exitCode() == 0 ? 0 : 1;
}
