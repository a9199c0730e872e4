#!/usr/bin/env bash
# The Debian package end to end: makes it from the test build and checks it
# (scripts/package.sh --from), installs it, checks what it put where, starts
# the installed program under a private Xvfb with a scratch home (settings in
# the user's configuration folder, Save, a second start), and removes the
# package again.
#   scripts/test_package.sh [BUILD]   (BUILD: the test build, configured by
#                                      scripts/test.sh for /usr; default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
probe=$build/tests/support/x11/x11_probe
[ -x "$probe" ] || { echo "no $probe: build the tests first" >&2; exit 1; }

PULSATOR_SKIP_DEPS=1 scripts/package.sh --from "$build"
deb=$(ls "$build"/pulsator_*.deb)
# The plain package target of a build for /usr (CPack, as package.sh runs it)
# makes a package under /usr only; one for the default prefix is refused,
# which CTest checks.
# The toolkit's Wayland plugin, loaded at run time, is a declared dependency.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qx ' *qt6-wayland' ||
  { echo "the package does not depend on qt6-wayland: $(dpkg-deb -f "$deb" Depends)" >&2; exit 1; }
python3 tests/scripts/deb_prefix.py cpack "$build/CPackConfig.cmake"

if dpkg-query -W -f='${Status}' pulsator 2>/dev/null | grep -q 'install ok installed'; then
  echo "pulsator is installed on this machine already; not replacing it for the test" >&2
  exit 1
fi
# Both wait while another apt or dpkg holds the package manager's lock.
remove() { scripts/apt_get.sh remove -y -qq pulsator >/dev/null; }
trap remove EXIT
# apt resolves the declared dependencies as a user's install would.
scripts/apt_get.sh install -y -qq "./$deb" >/dev/null

echo "Installed files:"
for f in /usr/bin/pulsator \
         /usr/share/applications/example.pulsator.Pulsator.desktop \
         /usr/share/metainfo/example.pulsator.Pulsator.metainfo.xml \
         /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/example.pulsator.Pulsator.png \
         /usr/share/man/man1/pulsator.1.gz /usr/share/doc/pulsator/copyright; do
  [ -f "$f" ] || { echo "missing: $f" >&2; exit 1; }
  echo "  $f"
done
# The menu starts the program without options, by the name on PATH.
grep -qx 'Exec=pulsator' /usr/share/applications/example.pulsator.Pulsator.desktop ||
  { echo "the desktop entry's Exec is not the bare program" >&2; exit 1; }
[ "$(command -v pulsator)" = /usr/bin/pulsator ]
[ "$(env -u DISPLAY pulsator --version)" = "Pulsator 1.04" ]
appstreamcli validate --no-net /usr/share/metainfo/example.pulsator.Pulsator.metainfo.xml >/dev/null

python3 tests/x11/e2e/desktop_cases.py --program /usr/bin/pulsator --probe "$probe" \
  --installed /usr/bin/pulsator installed_settings
# The installed copy leaves updates to the package manager: its web address
# opens the maker's page instead.
python3 tests/x11/e2e/update_cases.py --installed /usr/bin/pulsator --probe "$probe" installed_opens_page
