// The version this build announces: the About page shows it, the update check
// compares manifests against it.
#pragma once

inline constexpr char kAppVersion[] = "0.8.0";
