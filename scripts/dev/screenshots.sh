#!/usr/bin/env bash
# Shoots the main window of both back ends into OUTDIR, so that a change of
# the renderers can be compared with shots of the code before it (`cmp` per
# file; two runs of one build give the same bytes):
# - linux-*.ppm: the Linux program under a private Xvfb, in the design's
#   colours and both high-contrast themes, the left channel on and off
#   (scripts/dev/screenshots.py);
# - windows-contrast-*.bmp: the Windows window in the default colours and the
#   black and white high-contrast schemes (the contrast tests of win32_tests);
# - windows-window-*dpi.bmp: Pulsator.exe at 96 and 144 dpi (exe_cases.py).
# Both builds must be there: build (or $PULSATOR_BUILD) with pulsator and
# x11_probe, build-win (or $PULSATOR_WIN_BUILD) with its tests.
#
#     scripts/dev/screenshots.sh OUTDIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
cd "$(dirname "$0")/../.."
out=$(realpath -m "$1")
mkdir -p "$out"
build=${PULSATOR_BUILD:-build}
win_build=${PULSATOR_WIN_BUILD:-build-win}

python3 scripts/dev/screenshots.py --program "$build/src/platform/linux/pulsator" \
  --probe "$build/tests/support/x11/x11_probe" "$out"

# The Windows shots, each through the Windows test runner (its own Wine
# prefix and display). The unit test saves to a Windows path, the exe cases
# to a Unix folder.
contrast=$(mktemp -d "${TMPDIR:-/tmp}/pulsator-shots.XXXXXX")
trap 'rm -rf "$contrast"' EXIT
PULSATOR_SCREENSHOT_DIR="Z:${contrast//\//\\}" GTEST_FILTER='Schemes/ContrastTest.*' \
  scripts/test_windows.sh -R '^windows\.win32_backend$' > "$contrast/log" 2>&1 ||
  { cat "$contrast/log"; exit 1; }
for f in "$contrast"/contrast-*.bmp; do cp "$f" "$out/windows-$(basename "$f")"; done
PULSATOR_SCREENSHOT_DIR="$contrast" scripts/test_windows.sh -R '^windows\.e2e\.exe_cases$' \
  > "$contrast/log" 2>&1 || { cat "$contrast/log"; exit 1; }
for f in "$contrast"/window-*dpi.bmp; do cp "$f" "$out/windows-$(basename "$f")"; done
ls "$out"
