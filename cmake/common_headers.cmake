# A library compiled file by file parses the same standard and system headers
# in each of its files. Builds that merge files (unity builds: the test
# command's) also compile those headers once for the whole library; a build
# that compiles each file on its own (the default one, the checked build) does
# neither, and so catches a file that lacks an include. Under a compiler
# cache, which does not cache a file built with a precompiled header, none is
# made.
#   pulsator_precompile_common_headers(TARGET <header>...)
function(pulsator_precompile_common_headers target)
  if(CMAKE_UNITY_BUILD AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
