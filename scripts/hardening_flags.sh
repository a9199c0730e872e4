# Sourced by the scripts that configure a build for the Debian package:
# hardening_flags holds CMake options with Debian's compiler and linker flags,
# hardening included (dpkg-buildflags), for scripts/package.sh's build and for
# scripts/test.sh's native build, which the package test packages.
# shellcheck shell=bash
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# shellcheck disable=SC2034  # used by the scripts that source this file
hardening_flags=(
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
)
