# The hardening every build gets from CMake itself, whatever flags it was
# configured with: the same as Debian's (dpkg-buildflags with hardening=+all)
# and what GCC and Clang add beyond it on x86-64, so a plain Release build, the
# run command's build and the package's are all alike.
#   Linux (ELF): stack protector (strong), stack clash protection, control-flow
#     protection (CET), _FORTIFY_SOURCE=2 in optimised builds, format-string
#     errors, position-independent executables, and the linker's read-only
#     relocations bound at start-up (-z relro -z now).
#   Windows (MinGW-w64, PE): address space randomisation with 64-bit entropy
#     (--dynamicbase, --high-entropy-va), no-execute data (--nxcompat), and
#     the stack protector where the toolchain links it.
# The checked build (sanitizers, fuzzing) gets all but _FORTIFY_SOURCE: the
# fortified C library calls would bypass AddressSanitizer's own checks.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(hardening_compile_options)
set(hardening_link_options)

if(NOT MSVC)
  set(compile_flags -fstack-protector-strong)
  if(NOT WIN32)
    list(APPEND compile_flags -fstack-clash-protection -fcf-protection)  # ELF targets only
  endif()
  foreach(flag ${compile_flags})
    string(MAKE_C_IDENTIFIER "PULSATOR_CXX_HAS${flag}" result)
    check_cxx_compiler_flag(${flag} ${result})
    if(${result})
      list(APPEND hardening_compile_options ${flag})
    endif()
  endforeach()
  if(WIN32 AND "-fstack-protector-strong" IN_LIST hardening_compile_options)
    # MinGW-w64's guard is in libssp, which the driver links when the link
    # step has the flag too; only where a static program links so.
    set(CMAKE_REQUIRED_FLAGS "-fstack-protector-strong")
    set(CMAKE_REQUIRED_LINK_OPTIONS -static)
    check_cxx_source_compiles("#include <cstring>
      int main(int argc, char** argv) { char b[64]; std::strcpy(b, argv[argc - 1]); return b[0]; }"
      PULSATOR_MINGW_STACK_PROTECTOR_LINKS)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(PULSATOR_MINGW_STACK_PROTECTOR_LINKS)
      list(APPEND hardening_link_options -fstack-protector-strong)
    else()
      list(REMOVE_ITEM hardening_compile_options -fstack-protector-strong)
    endif()
  endif()
  list(APPEND hardening_compile_options -Wformat -Werror=format-security)
  if(NOT WIN32 AND NOT PULSATOR_SANITIZE AND NOT PULSATOR_FUZZ)
    # glibc's checked calls need the optimiser's object sizes: not at -O0.
    # Set over whatever the compiler or the command line defined before.
    list(APPEND hardening_compile_options
         $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()

  if(WIN32)
    set(linker_flags LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)
  else()
    set(linker_flags LINKER:-z,relro LINKER:-z,now)
  endif()
  foreach(flag ${linker_flags})
    string(MAKE_C_IDENTIFIER "PULSATOR_LINKER_HAS_${flag}" result)
    check_linker_flag(CXX "${flag}" ${result})
    if(${result})
      list(APPEND hardening_link_options ${flag})
    endif()
  endforeach()
endif()

# Only C++ sources: the Windows resource compiler takes none of these.
foreach(option ${hardening_compile_options})
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${option}>)
endforeach()
add_link_options(${hardening_link_options})

# Position-independent executables (and libraries) on ELF systems.
if(NOT WIN32)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
