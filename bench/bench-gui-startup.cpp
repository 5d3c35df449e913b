// Start-up of orvo-gui beside its references, measured in one run and printed
// as ratios: the time from exec to its first painted frame and its resident
// memory then, against a bare Qt Widgets window and, with 1000 and 5000 saved
// servers, against an empty store; the servers page's opening with those
// stores against the empty one; and the CPU taken while Home is shown, idle,
// against the bare window's. Each store lives in a private HOME, its sealed
// server files written by this program (`--seed`). Both programs run on the
// platform in force (QT_QPA_PLATFORM; offscreen when no display is set).
//   bench-gui-startup [rounds] [idle-seconds]
#include "bench/bench-median.h"
#include "bench/bench-process.h"
#include "gui/base/settings-keys.h"
#include "gui/profiles/server-store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStartTimeoutMs = 300000;
// A page that takes longer is reported as not opened ("n/a").
constexpr int kOpenTimeoutMs = 60000;
// Pairs of the bare window and the empty store that a round adds to its first.
constexpr int kExtraPairs = 2;

struct Sample
{
    double ms = -1;
    long rssKiB = -1;
    double openMs = -1;
};

// Writes `count` named WireGuard servers into the store of this process's HOME.
int seed(int count)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
    QSettings settings;
    ServerStore store(&settings);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QJsonObject profile{{"serverName", QStringLiteral("Bench %1").arg(i + 1)},
                                  {"serverIpv4AddrIn", QStringLiteral("198.51.100.%1").arg(1 + i % 250)},
                                  {"protocol", "wireguard"},
                                  {"privateKey", "cHJpdmF0ZQ=="},
                                  {"serverPublicKey", "cHVibGlj"},
                                  {"serverPort", 51820},
                                  {"deviceIpv4Address", "198.51.100.2/32"}};
        QString error;
        const QString path = store.writeServerFile(profile, &error);
        if (path.isEmpty()) {
            std::fprintf(stderr, "seeding failed: %s\n", qPrintable(error));
            return 1;
        }
        paths << path;
    }
    store.saveServerList(paths);
    if (!paths.isEmpty()) store.setActiveServer(paths.first());
    settings.sync();
    return 0;
}

// A private HOME with its XDG folders.
QProcessEnvironment privateHome(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "data", "cache", "runtime"})
        QDir().mkpath(root + "/" + folder);
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("HOME", root);
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("ORVO_ALLOW_MULTI", "1");
    env.insert("ORVO_FIRST_FRAME_REPORT", "exit");
    if (!env.contains("QT_QPA_PLATFORM") && !env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

QByteArray readLineWith(QProcess& process, QByteArray& out, const char* key, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!out.contains(key) && clock.elapsed() < timeoutMs && process.state() != QProcess::NotRunning)
        if (process.waitForReadyRead(1000)) out += process.readAllStandardOutput();
    out += process.readAllStandardOutput();
    const int at = out.indexOf(key);
    if (at < 0) return {};
    const int end = out.indexOf('\n', at);
    return out.mid(at + int(qstrlen(key)), end < 0 ? -1 : end - at - int(qstrlen(key))).trimmed();
}

Sample runOnce(const QString& program, QProcessEnvironment env, const QStringList& args = {},
               bool openPage = false)
{
    if (openPage) env.insert("ORVO_FIRST_FRAME_OPEN", "1");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    QByteArray out;
    const QByteArray rss = readLineWith(process, out, "first-frame rss-kib=", kStartTimeoutMs);
    Sample sample;
    if (!rss.isEmpty()) {
        sample.ms = clock.nsecsElapsed() / 1e6;
        sample.rssKiB = rss.toLong();
    }
    if (openPage && sample.ms >= 0) {
        const QByteArray ms = readLineWith(process, out, "page-open ms=", kOpenTimeoutMs);
        sample.openMs = ms.isEmpty() ? -1 : ms.toDouble();
    }
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(5000);
    return sample;
}

// Percent of one core taken over `seconds` once the first frame is shown.
double idleCpu(const QString& program, QProcessEnvironment env, const QStringList& args, int seconds)
{
    env.insert("ORVO_FIRST_FRAME_REPORT", "stay");
    env.insert("BENCH_BARE_STAY", "1");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    QByteArray out;
    double percent = -1;
    if (!readLineWith(process, out, "first-frame rss-kib=", kStartTimeoutMs).isEmpty()) {
        // Past the start-up's own timers.
        QThread::msleep(1000);
        const double before = benchCpuSeconds(process.processId());
        QElapsedTimer clock;
        clock.start();
        QThread::msleep(seconds * 1000);
        const double after = benchCpuSeconds(process.processId());
        if (before >= 0 && after >= 0) percent = 100.0 * (after - before) / (clock.elapsed() / 1000.0);
    }
    process.kill();
    process.waitForFinished(5000);
    return percent;
}

QString figure(double value, const char* unit)
{
    return value < 0 ? QStringLiteral("n/a") : QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(unit);
}

// The signed difference: less than the reference is a figure too, not a missing one.
QString difference(double ours, double reference, const char* unit)
{
    if (ours < 0 || reference < 0) return QStringLiteral("n/a");
    const double delta = ours - reference;
    return QStringLiteral("%1%2 %3").arg(delta >= 0 ? "+" : "").arg(delta, 0, 'f', 1).arg(unit);
}

QString ratio(double ours, double reference)
{
    return ours < 0 || reference <= 0 ? QStringLiteral("n/a") : QString::number(ours / reference, 'f', 2);
}

struct Store
{
    int servers = 0;
    QProcessEnvironment env;
    double ms = -1, rssMiB = -1, openMs = -1;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--seed") == 0) {
        QCoreApplication app(argc, argv);
        return seed(atoi(argv[2]));
    }
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 4;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString ours = bin + "/orvo-gui";
    const QString bare = bin + "/bench-bare-window";
    const QStringList withText{"--label"};
    QTemporaryDir root;

    std::vector<Store> stores;
    for (int servers : {0, 1000, 5000}) {
        Store store;
        store.servers = servers;
        store.env = privateHome(root.filePath(QString::number(servers)));
        QProcess seeder;
        seeder.setProcessEnvironment(store.env);
        seeder.start(QCoreApplication::applicationFilePath(), {"--seed", QString::number(servers)});
        if (!seeder.waitForFinished(kStartTimeoutMs) || seeder.exitCode() != 0) {
            std::fprintf(stderr, "could not seed %d servers\n", servers);
            return 1;
        }
        stores.push_back(store);
    }

    // One warm-up run each, so the page cache treats them alike.
    runOnce(ours, stores[0].env);
    runOnce(bare, stores[0].env, withText);
    // Each round runs the reference and every store in turn, so that a load
    // that comes and goes on the machine weighs on all of them alike.
    // The first-frame ratio is taken pair by pair, the empty store right after
    // the bare window, and a round holds several such pairs: the two runs of a
    // pair see the same machine, where the medians of each alone can come from
    // calm and busy moments.
    std::vector<double> bareMs, bareRss, pairRatios;
    std::vector<std::vector<double>> ms(stores.size()), rss(stores.size()), open(stores.size());
    std::vector<bool> failed(stores.size(), false);
    for (int round = 0; round < rounds; ++round) {
        const Sample b = runOnce(bare, stores[0].env, withText);
        bareMs.push_back(b.ms);
        bareRss.push_back(b.rssKiB / 1024.0);
        for (size_t i = 0; i < stores.size(); ++i) {
            if (failed[i]) continue;
            const Sample s = runOnce(ours, stores[i].env, {}, true);
            if (s.ms < 0) {
                std::fprintf(stderr, "orvo-gui did not report its first frame (%d servers)\n",
                             stores[i].servers);
                failed[i] = true;
                continue;
            }
            if (i == 0 && b.ms > 0) pairRatios.push_back(s.ms / b.ms);
            ms[i].push_back(s.ms);
            rss[i].push_back(s.rssKiB / 1024.0);
            if (s.openMs >= 0) open[i].push_back(s.openMs);
        }
        for (int extra = 0; extra < kExtraPairs && !failed[0]; ++extra) {
            const Sample e = runOnce(ours, stores[0].env);
            const Sample r = runOnce(bare, stores[0].env, withText);
            if (e.ms < 0 || r.ms < 0) continue;
            pairRatios.push_back(e.ms / r.ms);
            ms[0].push_back(e.ms);
            rss[0].push_back(e.rssKiB / 1024.0);
            bareMs.push_back(r.ms);
            bareRss.push_back(r.rssKiB / 1024.0);
        }
    }
    for (size_t i = 0; i < stores.size(); ++i) {
        stores[i].ms = benchMedian(ms[i]);
        stores[i].rssMiB = benchMedian(rss[i]);
        stores[i].openMs = benchMedian(open[i]);
    }

    const Store& empty = stores[0];
    const double b = benchMedian(bareMs), bRss = benchMedian(bareRss);
    std::printf("platform: %s, %d rounds, medians\n",
                qPrintable(empty.env.value("QT_QPA_PLATFORM", "default")), rounds);
    std::printf("exec to first frame, empty store: orvo-gui %s, bare window with one label %s: ratio %s "
                "over %d pairs (aim: at most 2.00; ratio of the two medians %s)\n",
                qPrintable(figure(empty.ms, "ms")), qPrintable(figure(b, "ms")),
                qPrintable(pairRatios.empty() ? QStringLiteral("n/a")
                                              : QString::number(benchMedian(pairRatios), 'f', 2)),
                int(pairRatios.size()), qPrintable(ratio(empty.ms, b)));
    std::printf("resident memory after start, empty store: orvo-gui %s, bare window %s: ratio %s\n",
                qPrintable(figure(empty.rssMiB, "MiB")), qPrintable(figure(bRss, "MiB")),
                qPrintable(ratio(empty.rssMiB, bRss)));
    for (size_t i = 1; i < stores.size(); ++i) {
        const Store& s = stores[i];
        std::printf(
            "%d servers: first frame %s (ratio %s to the empty store, aim 1.50), memory %s (ratio %s, "
            "%s beside the empty store), servers page opens in %s (empty store %s, ratio %s; n/a: not within "
            "60 s)\n",
            s.servers, qPrintable(figure(s.ms, "ms")), qPrintable(ratio(s.ms, empty.ms)),
            qPrintable(figure(s.rssMiB, "MiB")), qPrintable(ratio(s.rssMiB, empty.rssMiB)),
            qPrintable(difference(s.rssMiB, empty.rssMiB, "MiB")), qPrintable(figure(s.openMs, "ms")),
            qPrintable(figure(empty.openMs, "ms")), qPrintable(ratio(s.openMs, empty.openMs)));
    }
    const double ourIdle = idleCpu(ours, empty.env, {}, idleSeconds);
    const double bareIdle = idleCpu(bare, empty.env, withText, idleSeconds);
    std::printf("idle CPU over %d s, Home shown: orvo-gui %s %% of a core, bare window %s %%: ratio %s (aim: "
                "at most 1 %%)\n",
                idleSeconds, qPrintable(figure(ourIdle, "")), qPrintable(figure(bareIdle, "")),
                qPrintable(ratio(ourIdle, bareIdle)));
    return 0;
}
