#!/usr/bin/env bash
# The checked build, run by scripts/test.sh: the portable program and its unit
# and behaviour suite built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (any finding fails the test), and the libFuzzer
# targets of tests/fuzz, each fuzzing for 15 s from its seed corpus
# (CTest label fuzz). Set PULSATOR_FUZZ_SECONDS for longer runs here, or run
# the label fuzz-long in the build folder (ten minutes each by default).
#   scripts/test_checked.sh [--build-only]   (--build-only: no tests; scripts/test.sh
#                                             builds ahead while other tests run)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PULSATOR_CHECKED_BUILD:-build-asan}
# A new folder gets Ninja; one configured before keeps its generator.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
# Line tables only (-g1): the sanitizers' reports keep their files and lines.
cmake "${generator[@]}" -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DPULSATOR_X11=OFF -DPULSATOR_TESTS=ON -DPULSATOR_SANITIZE=ON -DPULSATOR_FUZZ=ON \
  -DPULSATOR_FUZZ_SECONDS="${PULSATOR_FUZZ_SECONDS:-15}"
cmake --build "$build" -j2
[ "${1:-}" != --build-only ] || exit 0
(cd "$build" && ctest --output-on-failure -j2 -LE fuzz-long)
