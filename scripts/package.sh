#!/usr/bin/env bash
# Builds the Debian package of the Linux program and checks it:
#   scripts/package.sh   -> build-deb/pulsator_<version>_amd64.deb
# A Release build installed in /usr, with Debian's hardening flags; the
# desktop entry, the AppStream metadata and the package are validated
# (desktop-file-validate, appstreamcli, lintian: no errors allowed).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${PULSATOR_DEB_BUILD:-build-deb}
[ "${PULSATOR_SKIP_DEPS:-}" = 1 ] || scripts/install_deps.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DPULSATOR_TESTS=OFF -DPULSATOR_X11=ON >/dev/null
cmake --build "$build" -j2
rm -f "$build"/pulsator_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/pulsator_*.deb)

echo "Checking $deb"
desktop-file-validate packaging/example.pulsator.Pulsator.desktop
appstreamcli validate --no-net packaging/example.pulsator.Pulsator.metainfo.xml
# Errors fail; warnings are shown (there are none today).
lintian --fail-on error "$deb"
echo "$deb"
