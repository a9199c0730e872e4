#!/usr/bin/env bash
# The Debian 13 lane (opt-in, not part of scripts/test.sh): the program from
# our Debian package on the newer desktops players run, each inside a Debian 13
# root (scripts/debian13_roots.sh, kept in the user's cache folder and reused)
# entered with scripts/in_root.sh:
#   scripts/test_debian13.sh [kde] [gnome]   (default kde)
#     kde:   KDE Plasma 6.3 (tests/debian13/kde_cases.py)
#     gnome: GNOME 48 (tests/debian13/gnome_cases.py)
# The package is build-deb/'s (PULSATOR_DEB names another), made with
# scripts/package.sh when there is none; the native Wayland probe is built on
# this host (the native test build's target, `build/` unless
# PULSATOR_PROBE_BUILD names another) and runs unchanged inside. Prints the
# time each step took and what passed. Needs root (mounts, chroot).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
step_start=$SECONDS
timings=()
step_done() {
  timings+=("$(printf '%-34s %4d s' "$1" $((SECONDS - step_start)))")
  step_start=$SECONDS
}

desktops=("$@")
[ ${#desktops[@]} -gt 0 ] || desktops=(kde)
declare -A roots
for desktop in "${desktops[@]}"; do
  case $desktop in
    kde|gnome) roots[$desktop]=$(scripts/debian13_roots.sh "$desktop") ;;
    *) echo "no such desktop: $desktop (kde, gnome)" >&2; exit 2 ;;
  esac
  step_done "$desktop root"
done

deb=${PULSATOR_DEB:-}
if [ -z "$deb" ]; then
  deb=$(ls build-deb/pulsator_*.deb 2>/dev/null | head -n1 || true)
  if [ -z "$deb" ]; then
    scripts/package.sh >/dev/null
    deb=$(ls build-deb/pulsator_*.deb)
  fi
fi
[ -f "$deb" ] || { echo "no package $deb" >&2; exit 1; }
step_done "package"

probe_build=${PULSATOR_PROBE_BUILD:-build}
if [ ! -f "$probe_build/CMakeCache.txt" ]; then
  # shellcheck source=scripts/hardening_flags.sh
  . scripts/hardening_flags.sh
  cmake -G Ninja -S . -B "$probe_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON "${hardening_flags[@]}" \
    -DCMAKE_INSTALL_PREFIX=/usr -DPULSATOR_TESTS=ON -DPULSATOR_X11=ON >/dev/null
fi
cmake --build "$probe_build" --target wayland_probe >/dev/null
probe=$(realpath "$probe_build/tests/wayland/wayland_probe")
case $probe in
  "$PWD"/*) probe=/opt/pulsator/${probe#"$PWD"/} ;;
  *) echo "the probe must be inside the checkout: $probe" >&2; exit 1 ;;
esac
step_done "probe"

status=0
# The whole output, the desktops' own included, stays for a look at a failure.
log=${TMPDIR:-/tmp}/pulsator-debian13.log
: >"$log"
for desktop in "${desktops[@]}"; do
  # A root holds one run at a time (the package's install and removal).
  flock "${roots[$desktop]}.lock" scripts/in_root.sh --deb "$deb" "${roots[$desktop]}" sh /opt/pulsator/tests/debian13/run_in_root.sh \
    "/opt/pulsator-deb/${deb##*/}" "tests/debian13/${desktop}_cases.py" --probe "$probe" 2>&1 | tee -a "$log" ||
    status=1
  step_done "$desktop cases"
done

echo
echo "Debian 13 lane ($((SECONDS - started)) s):"
printf '  %s\n' "${timings[@]}"
grep -E '^(installed|ok|FAIL|skip|known gap) ' "$log" | sed 's/^/  /' || true
echo "  (the whole output: $log)"
exit "$status"
