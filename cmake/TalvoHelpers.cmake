# talvo_add_test(NAME name SOURCES ... LIBS ... [QT] [THREADS])
# One GoogleTest executable; every test in it is registered with CTest.
# THREADS labels its tests "threads": they start threads of their own or
# drive the program's workers, and scripts/tsan.sh runs them under
# ThreadSanitizer (ctest -L threads).
# The shared test main (tests/support) gives each test process a fresh
# temporary home: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and
# TMPDIR all point into it, so no test touches the real home folder. With
# QT the main also creates the QApplication; Qt runs offscreen.
function(talvo_add_test)
  cmake_parse_arguments(T "QT;THREADS" "NAME" "SOURCES;LIBS" ${ARGN})
  # Folders the tests read (the source tree's data and fixtures), compiled
  # into each test program: gtest_discover_tests passes only the first entry
  # of an ENVIRONMENT list, and this also holds when a test runs by hand.
  set(_paths_src "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_test_paths.cpp")
  file(CONFIGURE OUTPUT "${_paths_src}" CONTENT [[
#include <cstdlib>
namespace {
const bool kTestPathsSet = [] {
  ::setenv("TALVO_DATA_DIR", "@CMAKE_SOURCE_DIR@/data", 1);
  ::setenv("TALVO_TEST_SOURCE_DIR", "@CMAKE_SOURCE_DIR@/tests", 1);
  return true;
}();
}  // namespace
]] @ONLY)
  add_executable(${T_NAME} ${T_SOURCES} "${_paths_src}")
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE talvo_testmain_qt)
  else()
    target_link_libraries(${T_NAME} PRIVATE talvo_testmain)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  if(T_THREADS)
    list(APPEND _props LABELS threads)
    set_property(GLOBAL APPEND PROPERTY TALVO_THREAD_TESTS ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props})
endfunction()

# talvo_add_bench(NAME name SOURCES ... LIBS ...)
function(talvo_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
