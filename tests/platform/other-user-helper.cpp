// Runs one small job as another account, for tests started as root:
//   other-user-helper <uid> serve <socket path>
//       listens on the socket and reports "listening", each "accepted"
//       connection, "data <hex>" for everything a client sends and "closed";
//   other-user-helper <uid> elevate <program>
//       prints what an elevated start of <program> --install-start gives;
//   other-user-helper <uid> talk <socket path> <stop text> <line>...
//       connects, sends each line with "\n" and prints "line <text>" for each
//       line received; ends at a line containing <stop text> or with "closed".
#include "platform/elevation.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <unistd.h>

namespace {

bool becomeUser(uid_t uid)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid_t(uid)) == 0 && ::setuid(uid) == 0;
}

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int serve(const QString& path)
{
    auto* server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::WorldAccessOption);
    QLocalServer::removeServer(path);
    if (!server->listen(path)) return 1;
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* client = server->nextPendingConnection()) {
            say("accepted");
            QObject::connect(client, &QLocalSocket::readyRead, client,
                             [client] { say("data " + client->readAll().toHex()); });
            QObject::connect(client, &QLocalSocket::disconnected, client, [] { say("closed"); });
        }
    });
    say("listening");
    return QCoreApplication::exec();
}

int elevate(const QString& program)
{
    using Result = OrvoPlatform::Elevation::Result;
    QString why;
    const Result result =
        OrvoPlatform::Elevation::startElevated(program, {QStringLiteral("--install-start")}, "/", &why);
    const char* names[] = {"started", "refused", "unsafe", "failed"};
    say(QByteArray(names[int(result)]) + ' ' + why.toUtf8());
    return 0;
}

int talk(const QString& path, const QByteArray& stop, const QStringList& lines)
{
    auto* socket = new QLocalSocket(qApp);
    auto* inbox = new QByteArray;
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, inbox, stop] {
        inbox->append(socket->readAll());
        for (qsizetype nl; (nl = inbox->indexOf('\n')) >= 0;) {
            const QByteArray line = inbox->left(nl);
            inbox->remove(0, nl + 1);
            say("line " + line);
            if (line.contains(stop)) QCoreApplication::exit(0);
        }
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [] {
        say("closed");
        QCoreApplication::exit(0);
    });
    socket->connectToServer(path);
    if (!socket->waitForConnected(5000)) {
        say("no connection");
        return 1;
    }
    for (const QString& line : lines)
        socket->write(line.toUtf8() + '\n');
    socket->flush();
    QTimer::singleShot(10000, qApp, [] {
        say("timeout");
        QCoreApplication::exit(3);
    });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || !becomeUser(uid_t(std::atoi(argv[1])))) return 2;
    QCoreApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString target = QString::fromLocal8Bit(argv[3]);
    if (mode == QLatin1String("serve")) return serve(target);
    if (mode == QLatin1String("elevate")) return elevate(target);
    if (mode == QLatin1String("talk") && argc >= 5) return talk(target, argv[4], app.arguments().mid(5));
    return 2;
}
