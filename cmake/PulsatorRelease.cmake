# The release settings a build bakes in: where updates come from and the key
# release files are signed with. A distributor sets them when configuring:
#
#   cmake -DPULSATOR_UPDATE_BASE_URL=https://updates.example.org \
#         -DPULSATOR_RELEASE_PUBLIC_KEY=/path/to/release_public_key.pem ...
#
# pulsator_add_release_identity(<target> VERSION v PUBLIC_KEY pem BASE_URL url
#                           SOURCES ...) makes an object library with one
# identity (src/release/release_identity.cpp.in and the given sources, which
# define ThisRelease()); every executable of the tool or the updater links one.

set(PULSATOR_UPDATE_BASE_URL "https://www.pulsator.example" CACHE STRING
    "The update server (https): the program and the updater are fetched from below it")
set(PULSATOR_RELEASE_PUBLIC_KEY "${PROJECT_SOURCE_DIR}/packaging/release_public_key.pem"
    CACHE FILEPATH "The public key (PEM, ECDSA P-256) whose private half signs the release files")

find_program(PULSATOR_OPENSSL openssl REQUIRED)

# The key's point X||Y as C++ byte literals, from the PEM file.
function(pulsator_public_key_bytes pem out_var)
  get_filename_component(pem "${pem}" ABSOLUTE)
  string(MD5 tag "${pem}")
  set(der "${CMAKE_BINARY_DIR}/release_keys/${tag}.der")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/release_keys")
  execute_process(COMMAND "${PULSATOR_OPENSSL}" pkey -pubin -in "${pem}" -outform DER -out "${der}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Release public key ${pem}: not a PEM public key (${err})")
  endif()
  file(READ "${der}" hex HEX)
  # SubjectPublicKeyInfo of an id-ecPublicKey on prime256v1, uncompressed point.
  set(p256_prefix "3059301306072a8648ce3d020106082a8648ce3d03010703420004")
  string(LENGTH "${hex}" length)
  string(SUBSTRING "${hex}" 0 54 prefix)
  if(NOT length EQUAL 182 OR NOT prefix STREQUAL p256_prefix)
    message(FATAL_ERROR "Release public key ${pem}: not an ECDSA P-256 key")
  endif()
  string(SUBSTRING "${hex}" 54 128 point)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${point}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pem}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

# The file names on the server and beside the program, per platform.
if(WIN32)
  set(PULSATOR_PROGRAM_PATH "/Pulsatron/Pulsatron.exe")
  set(PULSATOR_UPDATER_PATH "/Update.exe")
  set(PULSATOR_UPDATER_FILE "Update.exe")
else()
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" pulsator_arch)
  if(pulsator_arch MATCHES "^(amd64|x64)$")
    set(pulsator_arch x86_64)
  endif()
  set(PULSATOR_PROGRAM_PATH "/Pulsatron/pulsator-linux-${pulsator_arch}")
  set(PULSATOR_UPDATER_PATH "/pulsator-update-linux-${pulsator_arch}")
  set(PULSATOR_UPDATER_FILE "pulsator-update")
endif()

function(pulsator_add_release_identity name)
  cmake_parse_arguments(ARG "" "VERSION;PUBLIC_KEY;BASE_URL" "SOURCES" ${ARGN})
  if(NOT ARG_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
    message(FATAL_ERROR "Release version \"${ARG_VERSION}\": numbers and dots only")
  endif()
  string(REGEX REPLACE "/+$" "" base "${ARG_BASE_URL}")
  if(NOT base MATCHES "^https://[^/ \"\\\\]+(/[^ \"\\\\]*)?$")
    message(FATAL_ERROR "Update address \"${ARG_BASE_URL}\": an https address is needed")
  endif()
  pulsator_public_key_bytes("${ARG_PUBLIC_KEY}" key_bytes)
  set(PULSATOR_IDENTITY_VERSION "${ARG_VERSION}")
  set(PULSATOR_IDENTITY_BASE_URL "${base}")
  set(PULSATOR_IDENTITY_PROGRAM_PATH "${PULSATOR_PROGRAM_PATH}")
  set(PULSATOR_IDENTITY_UPDATER_PATH "${PULSATOR_UPDATER_PATH}")
  set(PULSATOR_IDENTITY_UPDATER_FILE "${PULSATOR_UPDATER_FILE}")
  set(PULSATOR_IDENTITY_KEY_BYTES "${key_bytes}")
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  configure_file("${PROJECT_SOURCE_DIR}/src/release/release_identity.cpp.in" "${generated}" @ONLY)
  add_library(${name} OBJECT "${generated}" ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
endfunction()
