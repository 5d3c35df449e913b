// Named pipes (\\.\pipe\<name>) as local sockets at fixed absolute paths in a
// root-owned folder, so a client always finds the service's socket.
#pragma once

#include "platform/result.h"

#include <QString>

class QLocalServer;

namespace OrvoPlatform {

class LocalPipe
{
public:
    enum class Access
    {
        LocalUsers, // any local user may connect (the control pipe)
        RootOnly,   // only root may connect (the tunnel-event pipe)
    };

    // "\\.\pipe\orvo" -> "<pipeDir>/orvo". A name without backslashes maps the same way.
    static QString socketPath(const QString& pipeName);

    // Starts `server` listening on the pipe. An existing socket is removed only
    // after a probe connection finds nobody answering. Failures: 170 "stale
    // pipe exists and cannot be removed" (someone answers), 5 with the same
    // text (removal failed), 31 "listen failed on <pipeName>", or the pipe
    // folder's failure.
    static Result listen(QLocalServer& server, const QString& pipeName, Access access);

    // True when a server answers a connection on `socketPath` within `timeoutMs`.
    static bool isAnswering(const QString& socketPath, int timeoutMs = 500);

    // Credentials of the process at the other end of a connected local socket
    // (SO_PEERCRED). Returns false when the descriptor is not a local socket.
    static bool peerCredentials(qintptr socketDescriptor, uint* uid, qint64* pid = nullptr);

    // True when the server at the other end runs as root or as this process's
    // own user (a console instance it started). `uid` gets the peer's user when known.
    static bool isTrustedServer(qintptr socketDescriptor, uint* uid = nullptr);
};

} // namespace OrvoPlatform
