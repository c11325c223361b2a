find_package(GTest REQUIRED)
include(GoogleTest)

# wallturn_add_test(<name> SOURCES <files...> LIBS <targets...> [QT])
# One test executable per unit, registered with CTest test by test.
function(wallturn_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    WALLTURN_SHARED_DIR="${WALLTURN_SHARED_DIR}")
  wallturn_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
