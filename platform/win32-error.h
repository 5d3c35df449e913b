// errno to Win32-style codes, so failures read "(error 5010)" as on Windows.
#pragma once

#include <QString>

namespace OrvoPlatform {

// The Win32 code with the same meaning as `err` (an errno value); 31 when none is closer.
int win32FromErrno(int err);

// "<call> failed (error <win32>): <strerror>" for the log; `err` is an errno value.
QString callFailed(const QString& call, int err);

// A WFP/HRESULT code as "(0x%08x)".
QString hresultCode(quint32 code);

} // namespace OrvoPlatform
