// A subscription refresh of 5000 servers beside the refresh of 50, measured in
// one run and printed as ratios: the time from the request to the finished
// refresh, the longest the GUI thread went without turning its event loop
// (a 10 ms timer's lateness), the process's peak memory and how often the
// server lists were rebuilt. Each round is a process of its own with a
// private HOME: it imports the subscription once (untimed), then refreshes it
// from a local HTTPS server (QTcpServer on 127.0.0.1, a certificate made for
// this run) while the lists follow the catalogue as the window's do. The
// body mixes named Trojan links and VLESS links, which carry no name (the
// list numbers them); `named` makes every link a named Trojan one.
//   bench-subscription-refresh [rounds] [named]
#include "bench/bench-median.h"
#include "gui/base/settings-keys.h"
#include "gui/profiles/server-list-model.h"
#include "gui/profiles/server-list-rows.h"
#include "gui/profiles/server-store.h"
#include "gui/profiles/subscription-manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Caps one refresh. A child makes two of them, an import and a timed one, so the parent waits
// twice this long for the child.
constexpr int kRunTimeoutMs = 300000; // a refresh that takes longer is reported as n/a
// Interval of the timer that measures stalls. It is also the smallest gap the stall figure treats
// as normal.
constexpr int kTickMs = 10;

// Answers every request with one body over TLS, on a thread of its own so
// serving never counts against the GUI thread.
class BodyServer : public QTcpServer
{
public:
    // Loads the certificate and key that makeCertificate() wrote to the pki folder. QSsl::Ec has
    // to match the key type openssl was asked for there.
    BodyServer(const QByteArray& body, const QString& pki) : body_(body)
    {
        certificate_ = QSslCertificate::fromPath(pki + "/cert.pem").value(0);
        QFile keyFile(pki + "/key.pem");
        keyFile.open(QIODevice::ReadOnly);
        key_ = QSslKey(keyFile.readAll(), QSsl::Ec);
    }

protected:
    // Runs on the thread the server lives in, so the TLS handshake, the reads and the writes all
    // stay off the GUI thread. It creates the encrypted socket itself from the raw descriptor,
    // with the server as parent so that both move between threads together.
    void incomingConnection(qintptr handle) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) return socket->deleteLater();
        socket->setLocalCertificate(certificate_);
        socket->setPrivateKey(key_);
        // A request may arrive in several pieces, so they are gathered here until the blank line
        // that ends the HTTP headers. The handler's lambda holds the buffer, which goes away with
        // the socket.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n")) return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                          "subscription-userinfo: upload=1; download=2; total=3\r\nContent-Length: " +
                          QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
            // Qt sends what is still queued before it closes the connection, so a large body is
            // not cut short.
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Comes last: the certificate, the key and the handlers must be in place before the
        // handshake begins.
        socket->startServerEncryption();
    }

private:
    QByteArray body_;
    QSslCertificate certificate_;
    QSslKey key_;
};

QByteArray subscriptionBody(int servers, int generation, bool named)
{
    QByteArray body;
    for (int i = 0; i < servers; ++i) {
        const QByteArray host =
            "198.51." + QByteArray::number(100 + i / 250) + "." + QByteArray::number(1 + i % 250);
        if (named || i % 2)
            body += "trojan://pw" + QByteArray::number(i) + "g" + QByteArray::number(generation) + "@" +
                    host + ":443?sni=s.example&type=tcp#Bench%20" + QByteArray::number(i + 1) + "\n";
        else
            body += "vless://6f1c1d3a-0b8e-4c7e-9d35-" + QByteArray::number(100000000000LL + i) + "@" + host +
                    ":443?encryption=none&security=reality&sni=www.example.com&fp=chrome&pbk="
                    "Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw&sid=6ba85179e30d4fc2&type=tcp&flow=xtls-"
                    "rprx-vision#Bench%20" +
                    QByteArray::number(i + 1) + "\n";
    }
    return body.toBase64();
}

// VmHWM is the high-water mark of resident memory over the whole life of the process, so the
// untimed import counts in it as well. That is one reason each measurement gets a process of its
// own.
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Minus one means not measured. A child that fails or prints no result line leaves it in every
// field, and figure() and ratio() turn it into n/a.
struct Run
{
    double ms = -1, stallMs = -1, peakMiB = -1;
    int listRefreshes = -1, servers = -1;
};

// One import (untimed) and one timed refresh in this process; prints one line.
int refreshOnce(int servers, const QString& pki, bool named)
{
    // The names must be set before the QSettings below is made, because its default constructor
    // takes its location from them.
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    QSettings settings;
    ServerStore store(&settings);
    SubscriptionManager manager(&store, &settings);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The self-signed certificate becomes the only authority in this configuration, so the manager
    // can verify the local server without turning verification off.
    tls.setCaCertificates(QSslCertificate::fromPath(pki + "/cert.pem"));
    manager.setTlsConfiguration(tls);

    // The lists as the window keeps them: rebuilt from the store on each change.
    ServerListModel lists;
    int listRefreshes = 0;
    // With the lists as context object, the connection ends when they are destroyed. Changes that
    // touch neither the list nor the current server are not counted.
    QObject::connect(store.catalog(), &ServerCatalog::changed, &lists, [&](ServerCatalog::Changes what) {
        if (!(what & (ServerCatalog::ListChanged | ServerCatalog::CurrentChanged))) return;
        ++listRefreshes;
        lists.setEntries(serverListRows(store, {}, store.serverConfigPath()));
    });

    QThread serving;
    serving.start();
    // Serves one generation and runs the event loop until its fetch finishes or times out. It
    // returns the count the manager reported, or -1 if no finish came. The server and its body are
    // made before the clock starts, so building the body is not timed.
    const auto refresh = [&](int generation, bool timed) {
        BodyServer server(subscriptionBody(servers, generation, named), pki);
        server.listen(QHostAddress::LocalHost);
        // Only the thread an object lives in may push it to another one. The GUI thread therefore
        // hands the server over here, and the serving thread has to hand it back at the end.
        server.moveToThread(&serving);
        const QString url = QStringLiteral("https://127.0.0.1:%1/sub?token=bench").arg(server.serverPort());
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QElapsedTimer sinceTick, clock;
        double stall = 0, ms = -1;
        int imported = -1;
        QEventLoop loop;
        // The loop ends on the first tick after the finish, so the stretch
        // that ends with the finish counts too.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // A tick that comes 45 ms after the previous one was 35 ms late. Starting from zero
            // keeps early ticks from giving a negative stall.
            stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6 - kTickMs);
            sinceTick.start();
            if (ms >= 0) loop.quit();
        });
        // Only notes the result and leaves quitting to the tick, so a finish signalled before
        // exec() starts is not lost. The loop as context drops this connection when the call
        // returns; otherwise the next refresh would still reach these dead local variables.
        QObject::connect(&manager, &SubscriptionManager::fetchFinished, &loop,
                         [&](const QString&, SubscriptionManager::Outcome, int count) {
                             imported = count;
                             ms = clock.nsecsElapsed() / 1e6;
                         });
        // Forgets the rebuilds of the previous refresh, so the printed count belongs to this one
        // alone.
        listRefreshes = 0;
        clock.start();
        // Started before the import call, so work done inside that call already counts as a stall.
        sinceTick.start();
        tick.start(kTickMs);
        manager.importSubscription(url, QStringLiteral("Bench"));
        // On a timeout ms stays -1, which the parent reads as an unfinished run.
        QTimer::singleShot(kRunTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        // Closes the server on its own thread and moves it back, so its destructor runs on the
        // thread that owns it. The blocking call keeps this stack object alive until that is done.
        QMetaObject::invokeMethod(
            &server,
            [&server] {
                server.close();
                server.moveToThread(qApp->thread());
            },
            Qt::BlockingQueuedConnection);
        if (timed)
            std::printf("refresh ms=%.1f stall-ms=%.1f peak-kib=%ld lists=%d servers=%d\n", ms, stall,
                        peakKiB(), listRefreshes, imported);
        return imported;
    };
    // The import must deliver every server, or the timed refresh would start from a different
    // store than intended.
    if (refresh(1, false) != servers) {
        std::fprintf(stderr, "the first import of %d servers failed\n", servers);
        return 1;
    }
    refresh(2, true);
    // Each refresh has taken its server back by now, so nothing lives on this thread any more and
    // it can be stopped and joined.
    serving.quit();
    serving.wait();
    return 0;
}

// The XDG variables take precedence over HOME, so they are replaced too. Otherwise values
// inherited from the user's session would lead the child to the real settings.
QProcessEnvironment privateHome(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "data", "cache"})
        QDir().mkpath(root + "/" + folder);
    env.insert("HOME", root);
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    return env;
}

// Starts this same program in its --refresh mode and reads the figures from its standard output.
// The home is removed first, so each child begins with an empty store.
Run runOnce(int servers, const QString& home, const QString& pki, bool named)
{
    QDir(home).removeRecursively();
    QProcess process;
    process.setProcessEnvironment(privateHome(home));
    // Error messages go straight to the terminal, while standard output is kept for parsing.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
                  {"--refresh", QString::number(servers), pki, named ? "named" : "mixed"});
    Run run;
    if (!process.waitForFinished(2 * kRunTimeoutMs)) {
        process.kill();
        // Reaps the killed child, so the QProcess is not destroyed while it still runs.
        process.waitForFinished();
        return run;
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        // Skips whatever else the child may print. The names compared below must match the printf
        // in refreshOnce().
        if (!line.startsWith("refresh ")) continue;
        for (const QByteArray& field : line.mid(8).split(' ')) {
            const QList<QByteArray> kv = field.split('=');
            const double value = kv.value(1).toDouble();
            if (kv[0] == "ms") run.ms = value;
            if (kv[0] == "stall-ms") run.stallMs = value;
            // Converts KiB to MiB: 204800 becomes 200. An unreadable peak of -1 stays negative and
            // still shows as n/a.
            if (kv[0] == "peak-kib") run.peakMiB = value / 1024;
            if (kv[0] == "lists") run.listRefreshes = int(value);
            if (kv[0] == "servers") run.servers = int(value);
        }
    }
    return run;
}

QString figure(double value, const char* unit)
{
    return value < 0 ? QStringLiteral("n/a") : QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(unit);
}

// Needs a measured value and a reference above zero, which also rules out a division by zero. For
// example, 1200 beside 300 gives 4.00.
QString ratio(double ours, double reference)
{
    return ours < 0 || reference <= 0 ? QStringLiteral("n/a") : QString::number(ours / reference, 'f', 2);
}

bool makeCertificate(const QString& pki)
{
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                   "-keyout", pki + "/key.pem", "-out", pki + "/cert.pem"});
    return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
}

struct Figures
{
    double ms, stallMs, peakMiB, lists;
};

Figures medians(const std::vector<Run>& runs)
{
    std::vector<double> ms, stall, peak, lists;
    for (const Run& r : runs) {
        // An unfinished run is left out as a whole, so its other fields cannot pull the medians
        // down.
        if (r.ms < 0) continue;
        ms.push_back(r.ms);
        stall.push_back(r.stallMs);
        peak.push_back(r.peakMiB);
        lists.push_back(r.listRefreshes);
    }
    return {benchMedian(ms), benchMedian(stall), benchMedian(peak), benchMedian(lists)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The child mode is checked first, since its arguments would otherwise be read as a round
    // count. Five arguments are the program, the flag, the server count, the pki folder and the
    // kind of links.
    if (argc == 5 && qstrcmp(argv[1], "--refresh") == 0)
        return refreshOnce(atoi(argv[2]), argv[3], qstrcmp(argv[4], "named") == 0);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const bool named = argc > 2 && qstrcmp(argv[2], "named") == 0;
    // Holds the certificate and the children's homes, and is deleted with its contents when main()
    // returns.
    QTemporaryDir root;
    const QString pki = root.filePath("pki");
    QDir().mkpath(pki);
    if (!makeCertificate(pki)) {
        std::fprintf(stderr, "openssl could not make the certificate\n");
        return 1;
    }
    std::vector<Run> small, large;
    for (int round = 0; round < rounds; ++round) {
        // Small and large runs alternate, so a change in the machine's load during the benchmark
        // affects both sides of the ratio. They can share one home path because runOnce() clears
        // it.
        small.push_back(runOnce(50, root.filePath("home"), pki, named));
        large.push_back(runOnce(5000, root.filePath("home"), pki, named));
        if (large.back().ms < 0 || large.back().servers != 5000)
            std::fprintf(stderr, "round %d: the refresh of 5000 servers did not finish\n", round + 1);
    }
    const Figures s = medians(small), l = medians(large);
    std::printf("subscription refresh (%s links), %d rounds, medians; 5000 servers beside 50 servers:\n",
                named ? "named Trojan" : "Trojan and unnamed VLESS", rounds);
    std::printf("refresh time: %s beside %s: ratio %s (aim: at most 10 s)\n", qPrintable(figure(l.ms, "ms")),
                qPrintable(figure(s.ms, "ms")), qPrintable(ratio(l.ms, s.ms)));
    std::printf("longest GUI-thread stall: %s beside %s: ratio %s (aim: at most 100 ms)\n",
                qPrintable(figure(l.stallMs, "ms")), qPrintable(figure(s.stallMs, "ms")),
                qPrintable(ratio(l.stallMs, s.stallMs)));
    std::printf("peak memory: %s beside %s: ratio %s\n", qPrintable(figure(l.peakMiB, "MiB")),
                qPrintable(figure(s.peakMiB, "MiB")), qPrintable(ratio(l.peakMiB, s.peakMiB)));
    std::printf("list refreshes: %s beside %s (aim: 1)\n", qPrintable(figure(l.lists, "")),
                qPrintable(figure(s.lists, "")));
    // The aims are printed for the reader only; missing them does not change the exit code.
    return 0;
}
