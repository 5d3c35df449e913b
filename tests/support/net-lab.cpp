#include "tests/support/net-lab.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <unistd.h>

namespace OrvoTest {

namespace {

QAtomicInt labCounter;

} // namespace

NetLab::~NetLab()
{
    if (!peer.isEmpty()) run({"ip", "netns", "del", peer});
}

int NetLab::run(const QStringList& command, QByteArray* out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out) *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray NetLab::output(const QStringList& command)
{
    QByteArray out;
    run(command, &out);
    return out;
}

bool NetLab::ping(const QString& target, const QStringList& extra)
{
    return run(QStringList{"ping", "-n", "-q", "-c", "1", "-W", "1"} + extra + QStringList{target}) == 0;
}

int NetLab::runInPeer(const QStringList& command, QByteArray* out) const
{
    return run(QStringList{"ip", "netns", "exec", peer} + command, out);
}

QProcess* NetLab::startInPeer(const QStringList& command) const
{
    auto* p = new QProcess;
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start("ip", QStringList{"netns", "exec", peer} + command);
    p->waitForStarted(5000);
    return p;
}

bool NetLab::start(QString* why, bool defaultRoute)
{
    const QString name = QStringLiteral("orvo-t%1-%2").arg(::getpid()).arg(labCounter.fetchAndAddRelaxed(1));
    // A namespace of this name can only be left by a killed run whose process
    // id we now hold: it is stale.
    run({"ip", "netns", "del", name});
    // Duplicate-address detection off on both ends: no address of the lab is
    // ever tentative, so neighbour discovery works from the first packet.
    const QList<QStringList> local = {
        {"ip", "netns", "add", name},
        {"ip", "link", "add", kLocalLink, "type", "veth", "peer", "name", kPeerLink, "netns", name},
        {"sysctl", "-qw", QStringLiteral("net.ipv6.conf.%1.accept_dad=0").arg(kLocalLink)},
        {"ip", "addr", "add", QString(kLocal4) + "/24", "dev", kLocalLink},
        {"ip", "-6", "addr", "add", QString(kLocal6) + "/64", "dev", kLocalLink, "nodad"},
        {"ip", "link", "set", kLocalLink, "up"},
    };
    const QList<QStringList> remote = {
        {"ip", "link", "set", "lo", "up"},
        {"sysctl", "-qw", QStringLiteral("net.ipv6.conf.%1.accept_dad=0").arg(kPeerLink)},
        {"ip", "addr", "add", QString(kPeer4) + "/24", "dev", kPeerLink},
        {"ip", "-6", "addr", "add", QString(kPeer6) + "/64", "dev", kPeerLink, "nodad"},
        {"ip", "link", "set", kPeerLink, "up"},
    };
    for (const QStringList& c : local) {
        if (run(c) != 0) {
            *why = QStringLiteral("'%1' failed").arg(c.join(' '));
            return false;
        }
        if (c.at(2) == QLatin1String("add") && c.at(1) == QLatin1String("netns")) peer = name;
    }
    for (const QStringList& c : remote) {
        if (runInPeer(c) != 0) {
            *why = QStringLiteral("'%1' in %2 failed").arg(c.join(' '), peer);
            return false;
        }
    }
    if (defaultRoute) {
        run({"ip", "route", "add", "default", "via", kPeer4, "dev", kLocalLink});
        run({"ip", "-6", "route", "add", "default", "via", kPeer6, "dev", kLocalLink});
    }
    return waitUntilAnswering(why);
}

// The link's carrier and the first neighbour resolution can lag behind the
// commands; a test that uses the lab at once must find both families working.
bool NetLab::waitUntilAnswering(QString* why) const
{
    for (const char* peerAddress : {kPeer4, kPeer6}) {
        QElapsedTimer clock;
        clock.start();
        while (!ping(QString::fromLatin1(peerAddress))) {
            if (clock.elapsed() > 10000) {
                *why = QStringLiteral("%1 does not answer on the lab link").arg(peerAddress);
                return false;
            }
        }
    }
    return true;
}

} // namespace OrvoTest
