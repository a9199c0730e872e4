#!/usr/bin/env bash
# apt-get as root (through sudo for any other user), without questions, that
# waits while another apt or dpkg (an unattended upgrade, a software centre)
# holds the package manager's lock, instead of failing half-way through a
# build or a test run:
#   - dpkg's locks: apt's own wait (its DPkg::Lock::Timeout option);
#   - the package lists' and the download cache's locks, which apt does not
#     wait for (apt-get update): the command runs again once they are free.
# PULSATOR_APT_LOCK_WAIT: how long to wait at most, in seconds (default 1200).
#   scripts/apt_get.sh ARG...     e.g. scripts/apt_get.sh install -y -qq cmake
set -euo pipefail
patience=${PULSATOR_APT_LOCK_WAIT:-1200}
[[ $patience =~ ^[0-9]+$ ]] || { echo "PULSATOR_APT_LOCK_WAIT is not a number of seconds: $patience" >&2; exit 2; }
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
exec 3>&1
told=0
deadline=$((SECONDS + patience))
while true; do
  left=$((deadline - SECONDS))
  ((left > 0)) || left=0
  # Its errors are shown as they come and kept, to tell a lock from a failure.
  set +e
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2
  status=${PIPESTATUS[0]}
  set -e
  ((status == 0)) && exit 0
  if grep -q 'Could not get lock' "$errors" && ((SECONDS + 2 < deadline)); then
    ((told++)) ||
      echo "Another apt or dpkg holds the package manager's lock: waiting for it (at most $((deadline - SECONDS)) s)." >&2
    sleep 2
    continue
  fi
  exit "$status"
done
