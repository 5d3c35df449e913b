// The codes a set-up run ends with; the page shows them as "ErrorCode: %1. %2".
#pragma once

namespace OrvoSetup {

enum Code : int
{
    SetupError = 200,      // the client ended without a result line, for a reason not listed below
    Rejected = 300,        // password or host key refused by the server or the client
    ConnectionLost = 301,  // the client ended early, or mid-script
    Unreachable = 302,     // refused, no usable host key, or the key could not be verified
    TimedOut = 305,        // the address did not answer
    ClientMissing = 604,   // the SSH client could not be started (or the host/user looked like an option)
    Silent = 605,          // nothing arrived for the silence limit: the client was killed
    Cancelled = 606,       // the owner cancelled the run
    InvalidRequest = 607,  // a header value was refused: nothing was sent
    KeyNotConfirmed = 608, // the user did not confirm a new or changed host key
};

} // namespace OrvoSetup
