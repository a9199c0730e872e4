#!/usr/bin/env bash
# Runs a command inside a root made by scripts/debian13_roots.sh, in a
# private mount and PID namespace: proc, sys, dev (with a private /dev/shm),
# and fresh /run and /tmp (with a writable /tmp/.X11-unix, which Xwayland
# needs) are mounted for the command alone, and every process and mount is
# gone when it ends. The checkout is at /opt/pulsator (read only), and a
# package given with --deb at /opt/pulsator-deb/ (read only).
#   scripts/in_root.sh [--deb FILE] [--env NAME=VALUE]... ROOT COMMAND...
# The command starts with a clean environment (PATH, HOME=/root, LANG and the
# --env values) and its exit status is the script's.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --inside ]; then
  shift
  deb=$1 root=$2 env_file=$3
  shift 3
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
  mount -t tmpfs -o mode=0755,nosuid,nodev run "$root/run"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
  install -d -m 1777 "$root/tmp/.X11-unix"
  # apt inside resolves the mirror's name as the host does.
  if [ -f /etc/resolv.conf ]; then
    [ -e "$root/etc/resolv.conf" ] || [ -L "$root/etc/resolv.conf" ] || touch "$root/etc/resolv.conf"
    [ -L "$root/etc/resolv.conf" ] && { rm -f "$root/etc/resolv.conf"; touch "$root/etc/resolv.conf"; }
    mount --bind -o ro /etc/resolv.conf "$root/etc/resolv.conf"
  fi
  mkdir -p "$root/opt/pulsator"
  mount --bind "$checkout" "$root/opt/pulsator"
  mount -o remount,bind,ro "$root/opt/pulsator"
  if [ -n "$deb" ]; then
    mkdir -p "$root/opt/pulsator-deb"
    mount -t tmpfs -o mode=0755 debs "$root/opt/pulsator-deb"
    touch "$root/opt/pulsator-deb/${deb##*/}"
    mount --bind -o ro "$deb" "$root/opt/pulsator-deb/${deb##*/}"
    mount -o remount,bind,ro "$root/opt/pulsator-deb"
  fi
  mapfile -t extra <"$env_file"
  # Not exec: this shell stays the namespace's first process and reaps what
  # the command leaves; when it ends, the kernel ends everything else in it.
  set +e
  chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" "${extra[@]}" "$@"
  exit $?
fi

deb="" env_values=()
while [ $# -gt 0 ]; do
  case $1 in
    --deb) deb=$(realpath "${2:?--deb needs a file}"); shift 2 ;;
    --env) env_values+=("${2:?--env needs NAME=VALUE}"); shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { echo "usage: $0 [--deb FILE] [--env NAME=VALUE]... ROOT COMMAND..." >&2; exit 2; }
root=$(realpath "$1")
shift
[ -x "$root/usr/bin/env" ] || { echo "$root is not a root (no /usr/bin/env)" >&2; exit 1; }
[ -z "$deb" ] || [ -f "$deb" ] || { echo "no package $deb" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "$0 needs root (mounts and chroot)" >&2; exit 1; }
env_file=$(mktemp)
trap 'rm -f "$env_file"' EXIT
[ ${#env_values[@]} -eq 0 ] || printf '%s\n' "${env_values[@]}" >"$env_file"
set +e
unshare --mount --propagation private --pid --fork --kill-child -- "$0" --inside "$deb" "$root" "$env_file" "$@"
