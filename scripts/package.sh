#!/usr/bin/env bash
# Builds the Debian package of the Linux program and checks it:
#   scripts/package.sh   -> build-deb/pulsator_<version>_amd64.deb
#   scripts/package.sh --build-only   (only the build; scripts/test.sh builds
#                                      ahead while other tests run)
# A Release build installed in /usr, with Debian's hardening flags; the
# desktop entry, the AppStream metadata and the package are validated
# (desktop-file-validate, appstreamcli, lintian: no errors allowed).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PULSATOR_DEB_BUILD:-build-deb}
[ "${PULSATOR_SKIP_DEPS:-}" = 1 ] || scripts/install_deps.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# A new folder gets Ninja; one configured before keeps its generator.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
# The package's files are stripped (CPACK_STRIP_FILES), so the build makes no
# debug information (-g0 after Debian's -g): the compiler makes the same code
# with or without it.
# Only what the package holds is built: no benchmarks. A unity build, as the
# test command's program is built (a target's files compiled a few at a time).
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS) -g0" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake "${generator[@]}" -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DPULSATOR_TESTS=OFF -DPULSATOR_X11=ON -DPULSATOR_BENCH=OFF \
        -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build "$build" -j2
[ "${1:-}" != --build-only ] || exit 0
rm -f "$build"/pulsator_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pulsator_*.deb)

echo "Checking $deb"
desktop-file-validate packaging/example.pulsator.Pulsator.desktop
appstreamcli validate --no-net packaging/example.pulsator.Pulsator.metainfo.xml
# Errors fail; warnings are shown (there are none today).
lintian --fail-on error "$deb"
echo "$deb"
