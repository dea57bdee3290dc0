# Each source folder is one static library made of every .cpp it holds, so that adding a file
# needs no change here. Usage: quendral_library(<name> DEPENDS <libs...>)
function(quendral_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_src})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# One test program per test folder, every *_test.cpp in it; GoogleTest cases are registered
# with CTest one by one, and the program as a whole once more (`<program>.whole`). Label "postgres" marks tests that need the PostgreSQL server. The test
# programs run Qt offscreen on their own when no platform is set (one environment entry only:
# a list would be split into separate properties).
function(quendral_test_dir name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LABELS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} test_support GTest::gtest GTest::gmock)
  # Tests on the PostgreSQL server share its one test database: they take turns, while the
  # other tests still run beside them.
  set(_lock "")
  if("postgres" IN_LIST ARG_LABELS)
    set(_lock RESOURCE_LOCK quendral_postgres)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QUENDRAL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
               LABELS "${ARG_LABELS}" ${_lock})
  # The program once more as a whole, every case in one process, so that a case that leaves
  # something behind for the next one (a table renamed, a global set) fails here even though
  # each case passes on its own above. Label "whole" besides the program's own.
  add_test(NAME ${name}.whole COMMAND ${name})
  set_tests_properties(${name}.whole PROPERTIES
    ENVIRONMENT "QUENDRAL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    LABELS "${ARG_LABELS};whole" ${_lock})
endfunction()
