#!/usr/bin/env bash
# Builds everything and runs every test: the unit and behaviour suite, the
# Linux end-to-end tests under Xvfb, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULSATOR_TESTS=ON -DPULSATOR_X11=ON
cmake --build build -j2
(cd build && ctest --output-on-failure -j2)
# The Debian package: built, validated, installed, run, removed.
scripts/test_package.sh build
if [ -x scripts/test_windows.sh ]; then
  scripts/test_windows.sh
fi
