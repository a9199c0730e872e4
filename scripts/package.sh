#!/usr/bin/env bash
# Builds the Debian package of the Linux program and checks it:
#   scripts/package.sh   -> build-deb/pulsator_<version>_amd64.deb
#   scripts/package.sh --build-only   (only the build)
#   scripts/package.sh --from BUILD   (packages BUILD as it is configured:
#                                      scripts/test.sh's build, made for /usr
#                                      and hardened by CMake alike, so the
#                                      package holds the program the tests ran)
# A Release build installed in /usr, with Debian's build flags (the hardening
# CMake gives every build, cmake/hardening.cmake, and Debian's others); the
# desktop entry, the AppStream metadata and the package are validated
# (desktop-file-validate, appstreamcli, lintian: no errors allowed).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PULSATOR_DEB_BUILD:-build-deb}
[ "${PULSATOR_SKIP_DEPS:-}" = 1 ] || scripts/install_deps.sh

if [ "${1:-}" = --from ]; then
  build=${2:?"--from needs a build folder"}
  [ -f "$build/CPackConfig.cmake" ] || { echo "$build is not a configured build" >&2; exit 1; }
  cmake --build "$build" -j2
else
  # A new folder gets Ninja; one configured before keeps its generator.
  generator=()
  [ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
  # The package's files are stripped (CPACK_STRIP_FILES), so the build makes
  # no debug information (-g0 after Debian's -g): the compiler makes the same
  # code with or without it. Only what the package holds is built: no
  # benchmarks. A unity build (a target's files compiled a few at a time).
  # shellcheck source=scripts/hardening_flags.sh
  . scripts/hardening_flags.sh
  cmake "${generator[@]}" -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        "${hardening_flags[@]}" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -g0 -DNDEBUG" \
        -DPULSATOR_TESTS=OFF -DPULSATOR_X11=ON -DPULSATOR_BENCH=OFF -DCMAKE_UNITY_BUILD=ON >/dev/null
  cmake --build "$build" -j2
  [ "${1:-}" != --build-only ] || exit 0
fi
rm -f "$build"/pulsator_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pulsator_*.deb)

echo "Checking $deb"
desktop-file-validate packaging/example.pulsator.Pulsator.desktop
appstreamcli validate --no-net packaging/example.pulsator.Pulsator.metainfo.xml
# Errors fail; warnings are shown (there are none today).
lintian --fail-on error "$deb"
echo "$deb"
