#!/usr/bin/env bash
# The Windows build and its tests: cross-compiles Pulsator.exe and the tests
# with MinGW-w64, then runs every test of the cross build with CTest under
# Wine (the unit suite, the Win32 back end's tests, the end-to-end cases), in
# a Wine prefix and on a private X display (Xvfb, no window manager) made for
# this run. Arguments go to ctest, e.g. `scripts/test_windows.sh -L e2e`.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PULSATOR_WIN_BUILD:-build-win}

if [ "${1:-}" != --on-private-display ]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" -j2
  # The rest runs again on an X server of its own, without key auto-repeat.
  exec python3 tests/support/x11/with_xvfb.py --no-repeat -- "$0" --on-private-display "$@"
fi
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-wine.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  # Only this run's prefix: its wine server and whatever still runs in it.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Wine names the Unix files in the locale's character set, and the tests use
# folder names in several scripts.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
echo "Setting up a Wine prefix on display $DISPLAY..."
wineboot -i >/dev/null 2>&1
wineserver -w
# Without a window manager, every hide or destroy of a managed window stalls.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w

cd "$build"
ctest --output-on-failure -j2 "$@"
