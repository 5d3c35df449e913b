// What a platform call that can fail gives back: a code from error-codes.h
// (0 on success; a Win32 code, or an HRESULT for the filter engine and the
// NRPT store) and, for a failure, the failing call's text for the log.
//
// A result reads as its code, so callers that only compare codes
// (`rc != 0`, `rc == OrvoError::ObjectAlreadyExists`, "(error %1)") keep
// doing so; `ok()` and `text()` say the rest.
#pragma once

#include <QString>

namespace OrvoPlatform {

class Result
{
public:
    Result() = default;
    // A bare code: success for 0, else a failure without a text of its own.
    Result(int code) : value(code) {}
    Result(int code, QString text) : value(code), message(std::move(text)) {}

    // The Win32 code of `err` (an errno value) with
    // "<call> failed (error <code>): <strerror>".
    static Result fromErrno(const QString& call, int err);
    // The same with a code of the caller's choosing.
    static Result fromErrno(int code, const QString& call, int err);

    bool ok() const { return value == 0; }
    int code() const { return value; }
    // Empty on success and for a bare code.
    const QString& text() const { return message; }

    operator int() const { return value; }

private:
    int value = 0;
    QString message;
};

} // namespace OrvoPlatform
