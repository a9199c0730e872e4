# pulsator_discover_tests(TARGET LABELS label... [EXTRA_ARGS arg...])
# Registers each GoogleTest test of TARGET as a CTest test (discovered after
# the build, as gtest_discover_tests does) with all the labels given, each
# run with the extra arguments.
# gtest_discover_tests alone passes a property only one value, so the labels
# are set by a script CTest reads after the discovered list.
include(GoogleTest)

function(pulsator_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LABELS;EXTRA_ARGS")
  if(NOT arg_LABELS OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pulsator_discover_tests(${target} LABELS label...): ${ARGN}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_TESTS
                       EXTRA_ARGS ${arg_EXTRA_ARGS})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  file(WRITE ${script}
       "foreach(test IN LISTS ${target}_TESTS)\n"
       "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${arg_LABELS}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
