#!/usr/bin/env bash
# install-deps.sh waits while another package manager holds apt's lock, and
# gives up with a message when the lock stays held past its wait. apt and
# dpkg-query are stand-ins on PATH; a background shell holds a lock of our own.
set -uo pipefail
script=$1
dir=$(mktemp -d)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$dir/bin"
cat >"$dir/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$dir/bin/apt-get" <<STUB
#!/bin/sh
if [ -e "$dir/released" ]; then echo "apt-get after release: \$1" >>"$dir/apt.log"
else echo "apt-get while held: \$1" >>"$dir/apt.log"; fi
STUB
chmod +x "$dir/bin/dpkg-query" "$dir/bin/apt-get"
lock="$dir/lock-frontend"
: >"$lock"
export ORVO_APT_LOCKS="$lock"
export PATH="$dir/bin:$PATH"

# Held for a moment, then released: the script waits, says so, then installs.
( exec 9>"$lock"; sleep 3; touch "$dir/released" ) &
holder=$!
# The holder has the lock open before the script looks.
for _ in $(seq 100); do
  find /proc/"$holder"/fd -lname "$lock" 2>/dev/null | grep -q . && break
  sleep 0.05
done
out=$(ORVO_APT_LOCK_WAIT=60 bash "$script" 2>&1) || fail "install-deps failed while waiting: $out"
wait "$holder"
holder=
grep -q "waiting for another package manager to finish ($lock held), up to 1 minutes" <<<"$out" ||
  fail "no waiting message: $out"
grep -q "the package manager lock is free" <<<"$out" || fail "no release message: $out"
grep -q "apt-get while held" "$dir/apt.log" && fail "apt-get ran while the lock was held"
grep -q "apt-get after release: update" "$dir/apt.log" || fail "apt-get never ran: $(cat "$dir/apt.log")"

# Held past the wait: the script gives up and names the lock.
rm -f "$dir/apt.log" "$dir/released"
( exec 9>"$lock"; sleep 60 ) &
holder=$!
for _ in $(seq 100); do
  find /proc/"$holder"/fd -lname "$lock" 2>/dev/null | grep -q . && break
  sleep 0.05
done
if out=$(ORVO_APT_LOCK_WAIT=2 bash "$script" 2>&1); then fail "install-deps went on under a held lock: $out"; fi
grep -q "$lock is still held after 2 s" <<<"$out" || fail "no give-up message: $out"
[ -e "$dir/apt.log" ] && fail "apt-get ran under a held lock"
echo "PASS"
