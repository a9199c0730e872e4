#!/usr/bin/env bash
# Installs what is missing, builds the tool and starts it on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No desktop (neither DISPLAY nor WAYLAND_DISPLAY is set): start this from a desktop session." >&2
  exit 1
fi
scripts/install_deps.sh --desktop
# A folder of its own: scripts/test.sh builds build/ with the tests, and each
# would otherwise reconfigure and rebuild the other's.
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULSATOR_TESTS=OFF -DPULSATOR_BENCH=OFF
cmake --build build-run -j2 --target pulsator
exec build-run/src/platform/linux/pulsator
