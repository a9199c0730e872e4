#!/usr/bin/env bash
# Runs the tests of the Windows cross build (build-win, or $PULSATOR_WIN_BUILD;
# scripts/test.sh builds it) with CTest under Wine: prepares a Wine prefix and
# a private X display (Xvfb, no window manager) for this run, exports them
# (WINEPREFIX, DISPLAY) and runs ctest there. Arguments go to ctest, e.g.
# `scripts/test_windows.sh -L e2e`.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${PULSATOR_WIN_BUILD:-build-win}")

if [ "${1:-}" != --on-private-display ]; then
  if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "No Windows build with tests in $build: build it first, e.g." >&2
    echo "  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake && cmake --build build-win -j2" >&2
    exit 1
  fi
  # The rest runs again on an X server of its own, without key auto-repeat.
  exec python3 tests/support/x11/with_xvfb.py --no-repeat -- "$0" --on-private-display "$@"
fi
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-wine.XXXXXX")
# Wine's own errors about its start-up stay visible in the tests' output.
export WINEPREFIX=$work/prefix WINEDEBUG=-all,err+environ WINEDLLOVERRIDES="mscoree,mshtml="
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
if ! wineboot -i > "$work/wineboot.log" 2>&1; then
  cat "$work/wineboot.log"
  exit 1
fi
wineserver -w
# Without a window manager, every hide or destroy of a managed window stalls.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
wineserver -w
# One Wine session for the whole run: the server stays up between the tests,
# and the first program, here, boots the session (Wine's services and desktop)
# before any test starts, so no test waits on or races with that boot.
wineserver -p
wine reg query 'HKCU\Software\Wine\X11 Driver' /v Managed >/dev/null

cd "$build"
ctest --output-on-failure -j2 "$@"
