/*
 * Turns errno values and status codes into the numbers and texts used in failure messages. The
 * errno value comes in as an argument, so later calls that change errno do not affect the result.
 */
#include "platform/win32-error.h"

#include "platform/error-codes.h"

#include <cerrno>
#include <cstring>

namespace OrvoPlatform {

// For failures only: 0 also lands in the default and gives WsaInvalidArgument.
int winsockFromErrno(int err)
{
    switch (err) {
    case EADDRNOTAVAIL:
        return OrvoError::WsaAddressNotAvailable;
    case EADDRINUSE:
        return OrvoError::WsaAddressInUse;
    case EACCES:
        return OrvoError::WsaAccess;
    case EMFILE:
        return OrvoError::WsaTooManySockets;
    case ENOBUFS:
        return OrvoError::WsaNoBufferSpace;
    case ENETUNREACH:
        return OrvoError::WsaNetworkUnreachable;
    case EHOSTUNREACH:
        return OrvoError::WsaHostUnreachable;
    default:
        return OrvoError::WsaInvalidArgument;
    }
}

QString callFailed(const QString& call, int err)
{
    return QStringLiteral("%1 failed (error %2): %3")
        .arg(call)
        .arg(win32FromErrno(err))
        .arg(QString::fromLocal8Bit(std::strerror(err)));
}

QString hresultCode(quint32 code)
{
    // Padded to eight digits: 5 becomes (0x00000005).
    return QStringLiteral("(0x%1)").arg(code, 8, 16, QLatin1Char('0'));
}

} // namespace OrvoPlatform
