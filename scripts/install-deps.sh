#!/usr/bin/env bash
# Installs every Debian package ORVO needs to build, test and run.
# Idempotent: silent when nothing is missing; else it names what it installs
# before the download, and shows apt's output only when that fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(cat "$here"/packages*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing ${#missing[@]} packages: ${missing[*]}"

# On a machine that just booted, unattended upgrades may hold apt's locks for a
# while: wait for them (up to ten minutes) instead of failing at once. A lock
# counts as held while a process has it open; as non-root only apt's own
# lock timeout below waits.
# Overrides for tests: ORVO_APT_LOCKS (lock paths), ORVO_APT_LOCK_WAIT (seconds).
read -r -a locks <<<"${ORVO_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}"
lock_wait=${ORVO_APT_LOCK_WAIT:-600}

held_lock() {
  local lock
  for lock in "${locks[@]}"; do
    [ -e "$lock" ] || continue
    if [ -n "$(find /proc/[0-9]*/fd -maxdepth 1 -lname "$lock" -print -quit 2>/dev/null)" ]; then
      echo "$lock"
      return 0
    fi
  done
  return 1
}

deadline=$((SECONDS + lock_wait))
said=
while lock=$(held_lock); do
  if [ -z "$said" ]; then
    echo "install-deps: waiting for another package manager to finish ($lock held), up to $((lock_wait / 60)) minutes"
    said=1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "install-deps: $lock is still held after $lock_wait s; try again once the other package manager is done" >&2
    exit 1
  fi
  sleep 1
done
[ -n "$said" ] && echo "install-deps: the package manager lock is free"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo_cmd[@]}" apt-get update -q && \
       "${sudo_cmd[@]}" apt-get install -y -q -o DPkg::Lock::Timeout="$lock_wait" \
         --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "install-deps: failed to install: ${missing[*]}" >&2
  exit 1
fi
