# Tests of a cross build (the Windows build run under Wine).

# Debian ships no MinGW build of GoogleTest, but libgtest-dev carries its
# sources: they are built here with the tree's compiler, under the names
# find_package(GTest) gives.
set(QUIRE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUIRE_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  if(TARGET ${lib} AND NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

# Test cases are not discovered: that would start every test program under
# the emulator at build time, and registering each case would start it once
# per case when the tests run (about half a second a start under Wine).
# Each program is registered as one test and runs all its cases at once.
include(GoogleTest)
function(gtest_discover_tests target)
  cmake_parse_arguments(arg "" "WORKING_DIRECTORY;DISCOVERY_TIMEOUT;TEST_PREFIX;TEST_SUFFIX"
                        "PROPERTIES;EXTRA_ARGS;TEST_LIST" ${ARGN})
  set(name ${arg_TEST_PREFIX}${target}${arg_TEST_SUFFIX})
  if(arg_WORKING_DIRECTORY)
    add_test(NAME ${name} COMMAND ${target} ${arg_EXTRA_ARGS}
             WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${name} COMMAND ${target} ${arg_EXTRA_ARGS})
  endif()
  if(arg_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
