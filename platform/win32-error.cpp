#include "platform/win32-error.h"

#include "platform/error-codes.h"

#include <cerrno>
#include <cstring>

namespace OrvoPlatform {

int win32FromErrno(int err)
{
    switch (err) {
    case 0:
        return OrvoError::Success;
    case EEXIST:
        return OrvoError::ObjectAlreadyExists;
    case ENOENT:
    case ESRCH:
    case ENODEV:
        return OrvoError::NotFound;
    case EPERM:
    case EACCES:
        return OrvoError::AccessDenied;
    case EINVAL:
        return OrvoError::InvalidParameter;
    case ENOMEM:
    case ENOBUFS:
        return OrvoError::NotEnoughMemory;
    case ETIMEDOUT:
        return OrvoError::Timeout;
    case EBUSY:
        return OrvoError::Busy;
    default:
        return OrvoError::GenFailure;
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
    return QStringLiteral("(0x%1)").arg(code, 8, 16, QLatin1Char('0'));
}

} // namespace OrvoPlatform
