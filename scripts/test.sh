#!/usr/bin/env bash
# Builds everything and runs every test with CTest: the native build (unit and
# behaviour suite, the Linux back end's tests, the Linux end-to-end tests under
# Xvfb), then the Windows cross build under Wine (scripts/test_windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULSATOR_TESTS=ON -DPULSATOR_X11=ON \
  -DPULSATOR_BENCH=ON
cmake --build build -j2
(cd build && ctest --output-on-failure -j2)
scripts/test_windows.sh
