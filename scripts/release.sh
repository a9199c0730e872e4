#!/usr/bin/env bash
# The release files, named with the version, in dist/:
#   pulsator_<version>_amd64.deb           the Debian package (scripts/package.sh)
#   Pulsator-<version>-windows-x64.zip     Pulsator.exe and a short read-me
# Both from Release builds of their own (build-deb, build-win-release).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
mkdir -p dist

PULSATOR_SKIP_DEPS=1 scripts/package.sh
deb=$(ls build-deb/pulsator_*.deb)

win=build-win-release
cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DPULSATOR_TESTS=OFF >/dev/null
cmake --build "$win" -j2 --target pulsator
rm -f "$win"/Pulsator-*.zip
(cd "$win" && cpack -G ZIP >/dev/null)
zip=$(ls "$win"/Pulsator-*-windows-x64.zip)

cp "$deb" "$zip" dist/
echo "Release files:"
for f in dist/"$(basename "$deb")" dist/"$(basename "$zip")"; do
  echo "  $f ($(du -k "$f" | cut -f1) KiB)"
done
unzip -l "dist/$(basename "$zip")" | tail -n +4 | head -n -2
