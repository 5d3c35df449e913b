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
    InvalidFunction = 1,                   // a control code the device does not know
    FileNotFound = 2,                      // a file named by a caller is missing
    GenFailure = 31,                       // anything without a closer match
    AccessDenied = 5,                      // EPERM, EACCES
    InvalidHandle = 6,                     // a handle or connection that is not open
    NotEnoughMemory = 8,                   // ENOMEM, ENOBUFS
    SharingViolation = 32,                 // a device already opened by another handle
    HandleEof = 38,                        // a read past the end, or a session that ended
    InvalidParameter = 87,                 // EINVAL
    Busy = 170,                            // EBUSY
    NotSupported = 50,                     // the facility has no stand-in here
    InsufficientBuffer = 122,              // a packet larger than the buffer given
    InvalidName = 123,                     // a service name the supervisor cannot keep
    ModuleNotFound = 126,                  // a library or export that cannot be loaded
    NoMoreItems = 259,                     // nothing waiting to be read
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
    ShutdownInProgress = 1115,             // a start asked for while the supervisor shuts down
    NoneMapped = 1332,                     // no account or group of that name
    InvalidSecurityDescriptor = 1338,      // an access rule that does not parse
    NotFound = 1168,                       // ENOENT, ESRCH, ENODEV
    Timeout = 1460,                        // ETIMEDOUT
    ObjectAlreadyExists = 5010,            // EEXIST (route already present)
};

// Winsock error numbers of socket calls.
enum Winsock : int
{
    WsaAccess = 10013,              // WSAEACCES: the socket may not do that
    WsaInvalidArgument = 10022,     // WSAEINVAL: anything without a closer match
    WsaTooManySockets = 10024,      // WSAEMFILE: no descriptor left
    WouldBlock = 10035,             // WSAEWOULDBLOCK: the send buffer is full
    WsaAddressInUse = 10048,        // WSAEADDRINUSE
    WsaAddressNotAvailable = 10049, // WSAEADDRNOTAVAIL: no interface holds the address
    WsaNetworkUnreachable = 10051,  // WSAENETUNREACH
    WsaNoBufferSpace = 10055,       // WSAENOBUFS
    WsaHostUnreachable = 10065,     // WSAEHOSTUNREACH
};

// Dialler (RAS) and IKE error numbers of the IKEv2 connection.
enum Ras : int
{
    RasEntryNotFound = 623,     // ERROR_CANNOT_FIND_PHONEBOOK_ENTRY
    RasPeerDisconnected = 628,  // the server ended the exchange before it completed
    RasInvalidSize = 632,       // ERROR_INVALID_SIZE: a user name or password too long
    RasAuthentication = 691,    // EAP-MSCHAPv2 refused the user name or password
    RasNoServerResponse = 809,  // the server never answered IKE
    IkeAuthCredentials = 13801, // the server's certificate is not trusted
    IkePolicyMatch = 13868,     // no proposal or traffic selector both sides accept
};

// Filter-engine (WFP-style) HRESULTs.
enum Hresult : uint32_t
{
    FwpAlreadyExists = 0x80320009u,     // object already exists
    FwpNotFound = 0x80320008u,          // object not found
    FwpSessionAborted = 0x80320017u,    // the session's transaction was aborted
    FwpSublayerNotFound = 0x80320007u,  // a filter added without a sublayer
    FwpNoTxnInProgress = 0x8032000Du,   // add or commit outside a transaction
    FwpTxnInProgress = 0x8032000Eu,     // a second transaction begun
    AccessDeniedHr = 0x80070005u,       // E_ACCESSDENIED: no right to change filters
    InvalidHandleHr = 0x80070006u,      // E_HANDLE: the engine is not open
    OutOfMemoryHr = 0x8007000Eu,        // E_OUTOFMEMORY
    InvalidArgHr = 0x80070057u,         // E_INVALIDARG: a filter the engine cannot express
    WbemFailed = 0x80041001u,           // WBEM_E_FAILED: the NRPT store could not be saved
    WbemNotFound = 0x80041002u,         // WBEM_E_NOT_FOUND: no NRPT rule of that name
    WbemAccessDenied = 0x80041003u,     // WBEM_E_ACCESS_DENIED
    WbemInvalidNamespace = 0x8004100Eu, // WBEM_E_INVALID_NAMESPACE
    RpcUnavailableHr = 0x800706BAu,     // HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)
};

// Exception codes (NTSTATUS) the crash handler reports for a fatal signal.
enum Exception : uint32_t
{
    ExceptionBreakpoint = 0x80000003u,            // EXCEPTION_BREAKPOINT: any other signal
    ExceptionMisalignment = 0x80000002u,          // EXCEPTION_DATATYPE_MISALIGNMENT
    ExceptionAccessViolation = 0xC0000005u,       // EXCEPTION_ACCESS_VIOLATION
    ExceptionInPageError = 0xC0000006u,           // EXCEPTION_IN_PAGE_ERROR
    ExceptionIllegalInstruction = 0xC000001Du,    // EXCEPTION_ILLEGAL_INSTRUCTION
    ExceptionFltDivideByZero = 0xC000008Eu,       // EXCEPTION_FLT_DIVIDE_BY_ZERO
    ExceptionFltInexactResult = 0xC000008Fu,      // EXCEPTION_FLT_INEXACT_RESULT
    ExceptionFltInvalidOperation = 0xC0000090u,   // EXCEPTION_FLT_INVALID_OPERATION
    ExceptionFltOverflow = 0xC0000091u,           // EXCEPTION_FLT_OVERFLOW
    ExceptionFltUnderflow = 0xC0000093u,          // EXCEPTION_FLT_UNDERFLOW
    ExceptionIntDivideByZero = 0xC0000094u,       // EXCEPTION_INT_DIVIDE_BY_ZERO
    ExceptionIntOverflow = 0xC0000095u,           // EXCEPTION_INT_OVERFLOW
    ExceptionPrivilegedInstruction = 0xC0000096u, // EXCEPTION_PRIV_INSTRUCTION
};

// HRESULT_FROM_WIN32.
constexpr uint32_t hresultFromWin32(int code)
{
    return code <= 0 ? uint32_t(code) : (uint32_t(code) & 0xFFFFu) | 0x80070000u;
}

} // namespace OrvoError
