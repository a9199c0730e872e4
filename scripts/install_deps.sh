#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests use, when missing.
#   (none)     everything scripts/test.sh builds and runs
#   --desktop  only what building and running the Linux tool needs
#   --bench    also what bench/cadence.py needs beyond the build (its plot)
#   --native-build  only what the test command's native build needs (it
#              installs the rest while that build compiles)
set -euo pipefail
desktop_build=(
  cmake g++ make pkg-config                                # build (pkg-config: CMake's curl and font look-ups)
  qt6-base-dev libx11-dev libxtst-dev libxi-dev libxcb-xkb-dev libcurl4-openssl-dev # Linux desktop back end
  libssl-dev openssl                                       # release signatures (libcrypto; the key at build time)
  libcanberra-dev                                          # beeps through the sound server
  libwayland-dev libwayland-bin librust-wayland-protocols-dev # clicks on sway: Wayland client, wayland-scanner, the wlroots protocols' XML
)
desktop_run=(
  libcanberra-pulse sound-theme-freedesktop                # the beeps' sound server module and sound
  qt6-wayland                                              # the window on a Wayland session (Qt's Wayland plugin)
  fonts-liberation                                         # Arial-metric fonts
)
tests_build=(
  libgtest-dev                                             # unit tests
  ninja-build                                              # the test command's builds
  libbenchmark-dev                                         # bench/scheduler_bench.cpp
  python3                                                  # signed test files; end-to-end tests, their X harness and https server
  libwayland-dev wayland-protocols                         # a bare Wayland window that asks for activation tokens
)
case "${1:-}" in
  --desktop) packages=("${desktop_build[@]}" "${desktop_run[@]}") ;;
  --native-build) packages=("${desktop_build[@]}" "${tests_build[@]}") ;;
  ""|--bench)
    packages=("${desktop_build[@]}" "${desktop_run[@]}" "${tests_build[@]}")
    packages+=(
      googletest                                           # GoogleTest's sources for the cross build
      clang libclang-rt-14-dev                             # the sanitizer build and the fuzz targets
      xvfb xdotool x11-utils x11-xkb-utils openbox         # private X servers (xdpyinfo, xprop, xkbcomp), key and pointer input, a window manager
      pulseaudio pulseaudio-utils                          # a private sound server that records the beeps
      dpkg-dev lintian desktop-file-utils appstream        # the Debian package and its checks
      dbus-daemon util-linux                               # a private bus for the real-time broker test; setpriv
      kwin-wayland xwayland                                # a headless KWin session for the desktop-portal tests
      xdg-desktop-portal xdg-desktop-portal-kde qtwayland5 # its portals (the KDE back end is a Qt 5 program on Wayland)
      systemsettings kde-cli-tools xdg-utils               # what KDE's portal opens over the game (its shortcut page's plasma-desktop: 219 MB more, left out)
      mutter xdg-desktop-portal-gnome                      # a headless mutter (GNOME 43) session and its portals
      sway wtype                                           # a headless sway session (no portal) and a virtual keyboard for it
      libglib2.0-bin                                       # gdbus: the desktop's shortcut settings changed as a user would
      at-spi2-core gir1.2-atspi-2.0 python3-gi dbus-bin    # the window read through the accessibility bus (dbus-send)
      g++-mingw-w64-x86-64-posix                           # Windows build
      wine wine64 fonts-wine                               # Windows tests under Wine
    )
    if [ "${1:-}" = --bench ]; then
      packages+=(gnuplot-nox)                              # the cadence plot
    fi
    ;;
  *) echo "usage: $0 [--desktop|--bench|--native-build]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  # Both wait while another apt or dpkg holds the package manager's lock.
  "$(dirname "$0")"/apt_get.sh update -qq
  # Only what each package needs: the recommended ones (a whole Plasma and
  # GNOME desktop behind KWin, mutter and their portals) would triple the
  # download (about 1.2 GB instead of 0.36 GB on a fresh machine).
  "$(dirname "$0")"/apt_get.sh install -y -qq --no-install-recommends "${missing[@]}"
fi
