# Read by CPack for each package it makes (CPACK_PROJECT_CONFIG_FILE).
# A Debian package installs under /usr, and the program knows itself installed
# (settings in the user's configuration folder, updates left to the package
# manager) only in the folder its build was configured for: a build for any
# other prefix would install a program that writes beside itself in /usr/bin.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PULSATOR_BUILD_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR
    "No Debian package from this build: it is configured for CMAKE_INSTALL_PREFIX="
    "${CPACK_PULSATOR_BUILD_PREFIX}, and a Debian package installs under /usr. Build the "
    "package with scripts/package.sh (in build-deb/), or configure a build with "
    "-DCMAKE_INSTALL_PREFIX=/usr for it.")
endif()
