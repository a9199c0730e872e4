# pulsator_test_framework: what a GoogleTest suite links (GoogleTest and its
# main), and how the suite's own files compile: with light optimisation
# (-O1) in optimised builds. Test code compiles in about two thirds of the
# time -O2 takes, and the program's libraries, which the tests exercise, keep
# the build's full optimisation. GoogleTest itself, where this build compiles
# it from its sources (the cross build), is test code too.
#   pulsator_add_test_framework(<GoogleTest target> <its main's target>)
function(pulsator_add_test_framework gtest gtest_main)
  set(test_code_options
      $<$<AND:$<NOT:$<CXX_COMPILER_ID:MSVC>>,$<CONFIG:Release,RelWithDebInfo,MinSizeRel>>:-O1>)
  add_library(pulsator_test_framework INTERFACE)
  target_link_libraries(pulsator_test_framework INTERFACE ${gtest} ${gtest_main})
  target_compile_options(pulsator_test_framework INTERFACE ${test_code_options})
  foreach(library ${gtest} ${gtest_main})
    get_target_property(real_target ${library} ALIASED_TARGET)
    if(NOT real_target)
      set(real_target ${library})
    endif()
    get_target_property(imported ${real_target} IMPORTED)
    if(NOT imported)
      target_compile_options(${real_target} PRIVATE ${test_code_options})
    endif()
  endforeach()
endfunction()
