// The vocabulary of the control pipe and of the tunnel event pipe, named once
// for both ends: pipe names, frame types, frame keys and the base members of
// a status object. Frames themselves are cut and encoded by frame-reader.h.
#pragma once

#include <QLatin1String>

namespace OrvoProto {

inline constexpr QLatin1String kControlPipe{"\\\\.\\pipe\\orvo"};
inline constexpr QLatin1String kTunnelPipe{"\\\\.\\pipe\\orvo-tunnel"};

// The value of "type".
namespace FrameType {
// Commands, interface to service.
inline constexpr QLatin1String Activate{"activate"};
inline constexpr QLatin1String Deactivate{"deactivate"};
inline constexpr QLatin1String Status{"status"}; // also the answer
inline constexpr QLatin1String Logs{"logs"};     // also the answer
inline constexpr QLatin1String CleanLogs{"cleanlogs"};
inline constexpr QLatin1String Quit{"quit"};
// Events, on both pipes.
inline constexpr QLatin1String Connected{"connected"};
inline constexpr QLatin1String Disconnected{"disconnected"};
inline constexpr QLatin1String BackendFailure{"backendFailure"};
// The control pipe's answer to a client it does not serve, before it closes.
inline constexpr QLatin1String Error{"error"};
// The tunnel pipe's statistics, every second while connected.
inline constexpr QLatin1String Stats{"stats"};
} // namespace FrameType

namespace FrameKey {
inline constexpr QLatin1String Type{"type"};
inline constexpr QLatin1String Attempt{"attempt"};
inline constexpr QLatin1String Pubkey{"pubkey"};
inline constexpr QLatin1String ErrorCode{"errorCode"};
inline constexpr QLatin1String Logs{"logs"};
inline constexpr QLatin1String Message{"message"};
// The tunnel pipe's "connected": what the daemon's kill switch lets through.
inline constexpr QLatin1String Permits{"permits"};
} // namespace FrameKey

// Members of the "permits" object.
namespace PermitKey {
inline constexpr QLatin1String TunnelLuid{"tunnelLuid"};
inline constexpr QLatin1String Server{"server"};
inline constexpr QLatin1String Port{"port"};
inline constexpr QLatin1String Ipsec{"ipsec"};
} // namespace PermitKey

// Members of a status object (the "status" answer, the tunnel's "stats").
namespace StatusKey {
inline constexpr QLatin1String Connected{"connected"};
inline constexpr QLatin1String State{"state"};
inline constexpr QLatin1String Backend{"backend"};
inline constexpr QLatin1String Server{"server"};
inline constexpr QLatin1String RxBytes{"rxBytes"};
inline constexpr QLatin1String TxBytes{"txBytes"};
inline constexpr QLatin1String Pubkey{"pubkey"};
inline constexpr QLatin1String TunnelService{"tunnelService"};
// Backends' own.
inline constexpr QLatin1String ProtectedInterface{"protectedInterface"};
inline constexpr QLatin1String KillSwitch{"killSwitch"};
inline constexpr QLatin1String RxPackets{"rxPackets"};
inline constexpr QLatin1String TxPackets{"txPackets"};
} // namespace StatusKey

// The values of "state".
namespace TunnelState {
inline constexpr QLatin1String Connected{"connected"};
inline constexpr QLatin1String Handshaking{"handshaking"};
inline constexpr QLatin1String Disconnected{"disconnected"};
} // namespace TunnelState

// The "message" of the refusal "error".
inline constexpr QLatin1String kNotAllowed{"not allowed"};

// Joins the log lines of a "logs" answer, so the answer stays one line.
inline constexpr char kLogSeparator = '|';

} // namespace OrvoProto
