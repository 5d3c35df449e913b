/*
 * Turns an errno value into a Result that carries both a code to compare and a text to log.
 */
#include "platform/result.h"

#include "platform/win32-error.h"

#include <cstring>

namespace OrvoPlatform {

Result Result::fromErrno(const QString& call, int err)
{
    return Result(win32FromErrno(err), callFailed(call, err));
}

Result Result::fromErrno(int code, const QString& call, int err)
{
    // The number shown is `code`; the words come from `err`.
    return Result(code, QStringLiteral("%1 failed (error %2): %3")
                            .arg(call)
                            .arg(code)
                            .arg(QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace OrvoPlatform
