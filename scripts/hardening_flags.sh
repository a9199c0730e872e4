# Sourced by scripts/package.sh, which configures the package's own build:
# hardening_flags holds CMake options with Debian's compiler and linker flags
# (dpkg-buildflags), as a Debian package is built. CMake hardens every build
# itself (cmake/hardening.cmake) with the same flags and more; these add
# Debian's others (the file-prefix map, -Wdate-time), and a build without
# them, such as scripts/test.sh's, is hardened alike.
# shellcheck shell=bash
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# shellcheck disable=SC2034  # used by the scripts that source this file
hardening_flags=(
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
  -DCMAKE_SHARED_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
)
