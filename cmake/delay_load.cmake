# Delay-loaded system DLLs for the Windows executables (MinGW-w64).
#
# pulsator_delay_load_library(NAME DLL DEF) makes the import library NAME
# (linked like any library) whose functions come from DLL only at their
# first call, through the C runtime's delay-load helper. DEF lists the
# functions the program uses: a call to another one fails to link until it
# is added there.
find_program(PULSATOR_DLLTOOL NAMES ${MINGW_PREFIX}-dlltool dlltool REQUIRED)

function(pulsator_delay_load_library name dll def)
  set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${name}.a)
  add_custom_command(
    OUTPUT ${library}
    COMMAND ${PULSATOR_DLLTOOL} --input-def ${def} --dllname ${dll} --output-delaylib lib${name}.a
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS ${def}
    COMMENT "Making the delay-load library of ${dll}")
  add_custom_target(${name}_library DEPENDS ${library})
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${library})
  add_dependencies(${name} ${name}_library)
endfunction()
