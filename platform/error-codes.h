// The system's error codes in one place: backend failures sent over the
// control pipe, and the Win32 / HRESULT values the platform layer reports so
// that messages read as they would on Windows.
#pragma once

#include <cstdint>

namespace OrvoError {

// "backendFailure" codes of the control pipe.
enum Backend : int
{
    AlreadyActive = 1,         // activate while a tunnel is already active
    ProfileRejected = 2,       // parser/validator refused the profile; Wintun test adapter failure
    TunnelServiceFailed = 603, // the tunnel daemon service was not installed or did not start
    AdapterSetupFailed = 700,  // WireGuard adapter open, addresses or session failed
    TunnelFailed = 701,        // every other WireGuard start failure, or a running tunnel died
};

// Win32 error numbers the platform layer maps errno onto.
enum Win32 : int
{
    Success = 0,
    FileNotFound = 2,                      // a file named by a caller is missing
    GenFailure = 31,                       // anything without a closer match
    AccessDenied = 5,                      // EPERM, EACCES
    NotEnoughMemory = 8,                   // ENOMEM, ENOBUFS
    InvalidParameter = 87,                 // EINVAL
    Busy = 170,                            // EBUSY
    NotSupported = 50,                     // the facility has no stand-in here
    InvalidName = 123,                     // a service name the supervisor cannot keep
    InvalidServiceControl = 1052,          // control the service does not accept
    ServiceRequestTimeout = 1053,          // the service did not answer in time
    ServiceAlreadyRunning = 1056,          // start of a running service
    ServiceDisabled = 1058,                // start of a disabled service
    ServiceDoesNotExist = 1060,            // no record under that name
    ServiceCannotAcceptControl = 1061,     // control while start or stop is pending
    ServiceNotActive = 1062,               // control sent to a stopped service
    FailedServiceControllerConnect = 1063, // dispatcher started by hand, not by the supervisor
    ServiceDatabaseLocked = 1055,          // the supervisor's records are busy
    ServiceMarkedForDelete = 1072,         // delete pending until the service stops
    ProcessAborted = 1067,                 // the service process ended without reporting stopped
    ServiceExists = 1073,                  // create of an existing service
    NoneMapped = 1332,                     // no account or group of that name
    InvalidSecurityDescriptor = 1338,      // an access rule that does not parse
    NotFound = 1168,                       // ENOENT, ESRCH, ENODEV
    Timeout = 1460,                        // ETIMEDOUT
    ObjectAlreadyExists = 5010,            // EEXIST (route already present)
};

// Filter-engine (WFP-style) HRESULTs.
enum Hresult : uint32_t
{
    FwpAlreadyExists = 0x80320009u,    // object already exists
    FwpNotFound = 0x80320008u,         // object not found
    FwpSessionAborted = 0x80320017u,   // the session's transaction was aborted
    FwpSublayerNotFound = 0x80320007u, // a filter added without a sublayer
    FwpNoTxnInProgress = 0x8032000Du,  // add or commit outside a transaction
    FwpTxnInProgress = 0x8032000Eu,    // a second transaction begun
    AccessDeniedHr = 0x80070005u,      // E_ACCESSDENIED: no right to change filters
    InvalidHandleHr = 0x80070006u,     // E_HANDLE: the engine is not open
    OutOfMemoryHr = 0x8007000Eu,       // E_OUTOFMEMORY
    InvalidArgHr = 0x80070057u,        // E_INVALIDARG: a filter the engine cannot express
};

// HRESULT_FROM_WIN32.
constexpr uint32_t hresultFromWin32(int code)
{
    return code <= 0 ? uint32_t(code) : (uint32_t(code) & 0xFFFFu) | 0x80070000u;
}

} // namespace OrvoError
