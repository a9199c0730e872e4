#!/usr/bin/env bash
# Builds everything and runs every test with CTest: the native build (unit and
# behaviour suite, the Linux back end's tests, the Linux end-to-end tests under
# Xvfb), the Windows cross build with MinGW-w64 (its tests under Wine,
# scripts/test_windows.sh), the checked build (the suite under ASan/UBSan and
# the fuzz targets, scripts/test_checked.sh) and the Debian package of the
# native build (scripts/test_package.sh).
#
# The native build comes first. Then the two cores are shared: the other
# two builds run one after another at the lowest priority (nice 19), taking
# only the time the tests leave idle (the end-to-end cases mostly wait on
# timers, X servers and Wine), so that no test waits for a compiler; the
# native tests, the package's and the checked build's (once its build is
# ready) run one after another, and the Windows tests run beside them as soon as the
# Windows build is ready (their output is shown when they end).
# The builds' output goes to a log, shown when a build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each step's end, in seconds since the start ($SECONDS counts on in the
# lanes' subshells), for the summary at the end: what took how long.
timeline=()
step_done() { timeline+=("$(printf '%5d s  %s' "$SECONDS" "$1")"); echo "[$SECONDS s] $1"; }
# What the native build needs first; the rest (the test sessions, Wine, the
# cross compiler: most of the unpacking) installs while it compiles, and is
# waited for before any other build or test. Its output is shown when it ends.
scripts/install_deps.sh --native-build
step_done "packages for the native build installed"
lanes=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-test.XXXXXX")
scripts/install_deps.sh >"$lanes/packages.log" 2>&1 &
packages=$!
builds=
windows=
stop_lanes() {
  # An install is never stopped half-way (dpkg would leave packages to repair).
  if [ -n "$packages" ]; then
    wait "$packages" || true
    cat "$lanes/packages.log"
  fi
  for lane in $builds $windows; do
    kill -- "-$lane" 2>/dev/null || true
  done
  # A run that ends early still shows what the Windows tests had done.
  if [ -n "$windows" ] && [ -s "$lanes/windows-tests.log" ]; then
    echo "The Windows tests, stopped:" >&2
    cat "$lanes/windows-tests.log" >&2
  fi
  rm -rf "$lanes"
}
trap stop_lanes EXIT

# A new folder gets Ninja (no stalls between targets); one configured before
# keeps its generator, which CMake cannot change.
generator() { [ -f "$1/CMakeCache.txt" ] || echo "-GNinja"; }
# Line tables only (-g1): backtraces keep their files and lines, and the tests
# compile in about two thirds of the time that full debug information takes.
# A unity build: a target's files compiled a few at a time, each header once
# for them (a target whose files cannot share one says so in its CMakeLists).
fresh_build=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
             -DCMAKE_UNITY_BUILD=ON)

# The native build is the package's too (scripts/test_package.sh packages
# it): made for /usr, the package holds the program these tests ran, and no
# second build is made for it. It gets no hardening flags on the command
# line: CMake hardens every build itself (cmake/hardening.cmake), and the
# tests read that hardening back from this build's programs.
# shellcheck disable=SC2046
cmake $(generator build) -S . -B build "${fresh_build[@]}" \
  -DCMAKE_INSTALL_PREFIX=/usr -DPULSATOR_TESTS=ON -DPULSATOR_X11=ON -DPULSATOR_BENCH=ON

cmake --build build -j2
step_done "native build"
packages_result=0
wait "$packages" || packages_result=$?
packages=
cat "$lanes/packages.log"
((packages_result == 0)) || { echo "Installing the packages failed (output above)" >&2; exit 1; }
step_done "packages installed"

# The build lane: each build marks itself done (ok or failed) in $lanes.
build_step() {
  local name=$1
  shift
  if nice -n 19 "$@" >"$lanes/$name.log" 2>&1; then
    echo "$SECONDS" >"$lanes/$name.ok"
  else
    touch "$lanes/$name.failed"
    return 1
  fi
}
# Waits for a build of the lane; a failed one shows its log and fails the run.
ready() {
  until [ -e "$lanes/$1.ok" ] || [ -e "$lanes/$1.failed" ]; do
    if ! kill -0 "$builds" 2>/dev/null && [ ! -e "$lanes/$1.ok" ] && [ ! -e "$lanes/$1.failed" ]; then
      echo "The build lane ended before the $1 build" >&2
      exit 1
    fi
    sleep 1
  done
  if [ -e "$lanes/$1.failed" ]; then
    cat "$lanes/$1.log" >&2
    echo "The $1 build failed (output above)" >&2
    exit 1
  fi
  echo "The $1 build is ready (at $(cat "$lanes/$1.ok") s)"
}

# Each lane in a process group of its own, which stop_lanes ends.
set -m
(
  # One failed build does not hold back the others' tests.
  # shellcheck disable=SC2046
  build_step windows sh -c 'cmake "$@" && cmake --build build-win -j2' configure $(generator build-win) \
    -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "${fresh_build[@]}" || true
  build_step checked scripts/test_checked.sh --build-only || true
) &
builds=$!
(
  ready windows >/dev/null
  status=0
  scripts/test_windows.sh || status=$?
  echo "$SECONDS" >"$lanes/windows-tests.end"
  exit "$status"
) >"$lanes/windows-tests.log" 2>&1 &
windows=$!
set +m

(cd build && ctest --output-on-failure -j2)
step_done "native tests"
# The Debian package of the native build: made, validated, installed, run,
# removed. It needs no other build, so it runs while the checked one is made.
scripts/test_package.sh build
step_done "package test"
ready checked
# The suite under ASan/UBSan, and the fuzz targets: nothing in them is timed,
# so they give way to the Windows end-to-end cases beside them.
nice -n 10 scripts/test_checked.sh
step_done "checked build's tests"

echo "Waiting for the Windows tests (scripts/test_windows.sh)..."
windows_result=0
wait "$windows" || windows_result=$?
windows=
cat "$lanes/windows-tests.log"
for lane_step in windows.ok:"Windows build" checked.ok:"checked build" windows-tests.end:"Windows tests"; do
  [ -s "$lanes/${lane_step%%:*}" ] &&
    timeline+=("$(printf '%5d s  %s' "$(cat "$lanes/${lane_step%%:*}")" "${lane_step#*:}")")
done
echo "Each step's end, in seconds since the start:"
printf '%s\n' "${timeline[@]}" | sort -n
exit "$windows_result"
