#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing.
# With --desktop: only what building and running the Linux tool needs.
set -euo pipefail
packages=(
  cmake g++ make pkg-config                                # build
  qt6-base-dev libx11-dev libxtst-dev libxi-dev libcurl4-openssl-dev # Linux desktop back end
  libssl-dev openssl                                       # release signatures (libcrypto; the key at build time)
  libcanberra-dev libcanberra-pulse sound-theme-freedesktop # beeps through the sound server
  fonts-liberation                                         # Arial-metric fonts
)
if [ "${1:-}" != "--desktop" ]; then
  packages+=(
    libgtest-dev libbenchmark-dev python3                  # unit tests (python3: signed test files)
    xvfb xdotool x11-utils x11-xkb-utils openbox           # Linux end-to-end tests (openbox: a window manager)
    pulseaudio pulseaudio-utils                            # a private sound server that records the beeps
    dpkg-dev lintian desktop-file-utils appstream          # the Debian package and its checks
    dbus-daemon util-linux                                 # a private bus for the real-time broker test
    g++-mingw-w64-x86-64-posix                             # Windows build
    wine wine64 fonts-wine                                 # Windows tests under Wine
    gnuplot-nox                                            # cadence plot
  )
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
