#!/usr/bin/env bash
# Makes, or reuses, Debian 13 ("trixie") roots in which the newer desktops
# run headless for the Debian 13 test lane (scripts/test_debian13.sh):
#   scripts/debian13_roots.sh NAME...     NAME: kde, gnome
# Each root is kept in ${XDG_CACHE_HOME:-~/.cache}/pulsator/roots/NAME and
# reused while its package list is the same: the root holds a hash of the
# list (/etc/pulsator-root.list.sha256), and a root whose hash differs, or
# that was left half made, is made again. Prints the root's folder, one a
# line. Made with mmdebstrap from the host's Debian mirror, with the host's
# archive keyring; the host's own apt sources are never touched (the root
# has its own apt). Packages without their recommended ones.
set -euo pipefail
cd "$(dirname "$0")/.."
mirror=${PULSATOR_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pulsator/roots

# What each root holds. Changing a list makes the root again.
# shellcheck disable=SC2034  # read through list_of's name reference
packages_kde=(
  kwin-wayland kwin-common xdg-desktop-portal xdg-desktop-portal-kde qt6-wayland
  pipewire dbus dbus-bin libglib2.0-bin python3 python3-gi python3-dbus gir1.2-glib-2.0
  libkf6service-bin  # kbuildsycoca6: KService's database, which the portal reads
)
# shellcheck disable=SC2034
packages_gnome=(
  gnome-shell mutter xdg-desktop-portal xdg-desktop-portal-gnome gnome-control-center xwayland
  at-spi2-core dbus dbus-bin dbus-x11 libglib2.0-bin python3 python3-gi python3-dbus
  gir1.2-glib-2.0 gir1.2-gtk-3.0 gir1.2-atspi-2.0 libgl1-mesa-dri libegl-mesa0 mesa-vulkan-drivers
  qt6-wayland pipewire
)

list_of() {
  local -n list="packages_$1"
  printf '%s\n' "${list[@]}" | sort -u
}

make_root() {
  local name=$1 root=$cache/$1
  local list hash
  # One maker at a time per root; a second waits and then reuses it.
  mkdir -p "$cache"
  exec 9>"$root.lock"
  flock 9
  list=$(list_of "$name")
  hash=$( (echo "$mirror trixie"; echo "$list") | sha256sum | cut -d' ' -f1)
  if [ -f "$root/etc/pulsator-root.list.sha256" ] && [ "$(cat "$root/etc/pulsator-root.list.sha256")" = "$hash" ]; then
    echo "$name: reusing $root" >&2
    echo "$root"
    return
  fi
  [ "$(id -u)" -eq 0 ] || { echo "making a root needs root (mmdebstrap's root mode)" >&2; exit 1; }
  if ! command -v mmdebstrap >/dev/null; then
    scripts/apt_get.sh install -y -qq --no-install-recommends mmdebstrap >/dev/null
  fi
  echo "$name: making $root ($(wc -l <<<"$list") packages asked for)" >&2
  rm -rf "$root" "$root.part"
  # The system PATH: mmdebstrap's file filter runs far slower with a python
  # shim first in PATH. The root is made beside its place and moved there
  # whole, so an interrupted run leaves no root that looks complete.
  env PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    mmdebstrap --variant=apt --mode=root --aptopt='APT::Install-Recommends "false"' \
      --include="$(paste -sd, <<<"$list")" \
      --keyring=/usr/share/keyrings/debian-archive-keyring.gpg \
      --skip=cleanup/apt/lists --dpkgopt='path-exclude=/usr/share/doc/*' \
      --dpkgopt='path-include=/usr/share/doc/*/copyright' \
      --dpkgopt='path-exclude=/usr/share/man/*' \
      trixie "$root.part" "deb $mirror trixie main" >&2
  echo "$hash" >"$root.part/etc/pulsator-root.list.sha256"
  mv "$root.part" "$root"
  echo "$root"
}

[ $# -gt 0 ] || { echo "usage: $0 kde|gnome..." >&2; exit 2; }
for name in "$@"; do
  case $name in
    kde|gnome) make_root "$name" ;;
    *) echo "no such root: $name (kde, gnome)" >&2; exit 2 ;;
  esac
done
