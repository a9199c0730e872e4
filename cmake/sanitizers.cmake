# Checked builds of the portable program, in a build directory of their own
# (scripts/test.sh: build-asan, with clang):
#   PULSATOR_SANITIZE  everything built with AddressSanitizer and
#                      UndefinedBehaviorSanitizer; any finding ends the test
#   PULSATOR_FUZZ      the libFuzzer targets of tests/fuzz (clang only), with
#                      the code they reach instrumented for coverage
option(PULSATOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(PULSATOR_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
set(PULSATOR_FUZZ_SECONDS 15 CACHE STRING "How long each fuzz target runs in the default run (label fuzz)")
set(PULSATOR_FUZZ_LONG_SECONDS 600 CACHE STRING "How long each fuzz target runs under the label fuzz-long")

if(PULSATOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PULSATOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PULSATOR_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
