#!/usr/bin/env bash
# Configures and builds ORVO into build/ (or $ORVO_BUILD_DIR): every target, or
# the ones named (./scripts/build.sh orvo-programs). Configures only a new build
# folder (Ninja re-runs CMake itself when a CMake file changed). The build shows
# as one progress line (a line per tenth when not on a terminal); a failure
# shows the compiler's output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVO_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${ORVO_BUILD_TYPE:-RelWithDebInfo} >/dev/null
fi
tty=0
[ -t 1 ] && tty=1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
set +e
NINJA_STATUS='[%f/%t] ' cmake --build "$build" -- -k 0 "$@" 2>&1 | tee "$log" |
  awk -v tty=$tty '
    /^\[[0-9]+\/[0-9]+\] / {
      split(substr($1, 2, length($1) - 2), n, "/")
      if (tty) { printf "\rbuilding %d/%d", n[1], n[2]; fflush(); shown = 1 }
      else if (n[1] == n[2] || int(10 * n[1] / n[2]) > step) { step = int(10 * n[1] / n[2]); print "building " n[1] "/" n[2] }
    }
    END { if (shown) printf "\n" }'
rc=${PIPESTATUS[0]}
set -e
if [ "$rc" -ne 0 ]; then
  grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2
  echo "build failed (exit $rc)" >&2
fi
exit "$rc"
