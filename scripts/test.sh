#!/usr/bin/env bash
# Builds everything and runs every test with CTest: first both builds (native,
# and Windows cross-compiled with MinGW-w64), then the native tests (unit and
# behaviour suite, the Linux back end's tests, the Linux end-to-end tests under
# Xvfb), the checked build (the suite under ASan/UBSan and the fuzz targets,
# scripts/test_checked.sh), the Debian package and the Windows tests under
# Wine (scripts/test_windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULSATOR_TESTS=ON -DPULSATOR_X11=ON \
  -DPULSATOR_BENCH=ON
cmake --build build -j2
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-win -j2
(cd build && ctest --output-on-failure -j2)
scripts/test_checked.sh  # the suite under ASan/UBSan, and the fuzz targets
# The Debian package: built, validated, installed, run, removed.
scripts/test_package.sh build
scripts/test_windows.sh
