// errno to Win32-style codes, so failures read "(error 5010)" as on Windows.
#pragma once

#include "platform/error-codes.h"

#include <QString>

#include <cerrno>

namespace OrvoPlatform {

// The Win32 code with the same meaning as `err` (an errno value); 31 when
// none is closer. Inline, so that files built into programs of their own
// (the fuzz targets) need nothing else of this layer.
inline int win32FromErrno(int err)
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

// The Winsock code of a socket call's failure `err` (an errno value);
// WSAEINVAL when none is closer.
int winsockFromErrno(int err);

// "<call> failed (error <win32>): <strerror>" for the log; `err` is an errno value.
QString callFailed(const QString& call, int err);

// A WFP/HRESULT code as "(0x%08x)".
QString hresultCode(quint32 code);

} // namespace OrvoPlatform
