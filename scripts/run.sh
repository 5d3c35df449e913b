#!/usr/bin/env bash
# Installs what is missing, builds, and runs the service in the foreground.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$build/bin/orvo-service" --console "$@"
