if(CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/GoogleTestFromSource.cmake)
  # Listing the tests runs the executable, through the emulator (Wine) here:
  # done when the tests run, so that building needs no Wine.
  set(WALLTURN_TEST_DISCOVERY PRE_TEST)
else()
  find_package(GTest REQUIRED)
  set(WALLTURN_TEST_DISCOVERY POST_BUILD)
endif()
include(GoogleTest)

# Compiled once, linked into every test program.
add_library(wallturn_skips_fail_in_ci OBJECT ${PROJECT_SOURCE_DIR}/tests/support/skips_fail_in_ci.cpp)
target_link_libraries(wallturn_skips_fail_in_ci PRIVATE GTest::gtest)

# wallturn_add_test(<name> SOURCES <files...> LIBS <targets...> [ENVIRONMENT <vars...>]
#                   [PROPERTIES <test properties...>])
# One test executable per unit, registered with CTest test by test.
function(wallturn_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} $<TARGET_OBJECTS:wallturn_skips_fail_in_ci>)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    WALLTURN_SHARED_DIR="${WALLTURN_SHARED_DIR}")
  wallturn_warnings(${name})
  # An empty ENVIRONMENT would take the next property's name as its value.
  set(properties ${ARG_PROPERTIES})
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${WALLTURN_TEST_DISCOVERY} PROPERTIES ${properties})
endfunction()
