#!/usr/bin/env bash
# The Windows build: cross-compiles Pulsator.exe and the test suite with
# MinGW-w64, then runs the whole unit suite and the end-to-end tests under
# Wine, in a private Wine prefix and a private X server made for this run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PULSATOR_WIN_BUILD:-build-win}

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j2

work=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-wine.XXXXXX")
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# An X server of our own (no key auto-repeat); it reports its display number.
Xvfb -displayfd 3 -r -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"

export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine names the Unix files in the locale's character set, and the tests use
# folder names in several scripts.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
echo "Setting up a Wine prefix..."
wineboot -i >/dev/null 2>&1
wineserver -w
# Without a window manager, every hide or destroy of a managed window stalls.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w

echo "Unit and behaviour tests under Wine:"
wine "$build/pulsator_tests.exe" --gtest_brief=1
echo "Windows back-end tests under Wine:"
wine "$build/tests/win32/win32_tests.exe" --gtest_brief=1
echo "End-to-end tests under Wine:"
tests/win32/e2e/e2e.sh "$build"
echo "End-to-end cases of the desktop around the program under Wine:"
tests/win32/e2e/desktop_cases.sh "$build"
echo "The exe's version, manifest and DPI scaling under Wine:"
tests/win32/e2e/exe_cases.py "$build"
