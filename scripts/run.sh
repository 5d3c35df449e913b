#!/usr/bin/env bash
# Installs what is missing, builds, and runs ORVO: with --gui the window (it
# finds or starts the service itself), otherwise the service in the foreground.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" orvo-programs
if [[ "${1:-}" == "--gui" ]]; then
    shift
    exec "$build/bin/orvo-gui" "$@"
fi
exec "$build/bin/orvo-service" --console "$@"
