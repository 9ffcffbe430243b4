# Included from tests/core/CMakeLists.txt after the tests exist, so their properties can be set here.

# The printer test runs against a private CUPS daemon that this fixture starts and stops, with a raw
# queue whose device is the job sink, a loopback listener that keeps every job's bytes.
find_package(Cups REQUIRED)
add_executable(wevo-job-sink ${PROJECT_SOURCE_DIR}/tests/cups/JobSink.cpp)
set_target_properties(wevo-job-sink PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
wevo_target_warnings(wevo-job-sink)
set(WEVO_CUPS_STATE ${CMAKE_BINARY_DIR}/tests/cups-fixture.env)
add_test(NAME cups_fixture_start
         COMMAND ${PROJECT_SOURCE_DIR}/tests/cups/cups-fixture start ${WEVO_CUPS_STATE} $<TARGET_FILE:wevo-job-sink>)
add_test(NAME cups_fixture_stop COMMAND ${PROJECT_SOURCE_DIR}/tests/cups/cups-fixture stop ${WEVO_CUPS_STATE})
set_tests_properties(cups_fixture_start PROPERTIES FIXTURES_SETUP wevo_cups TIMEOUT 60)
set_tests_properties(cups_fixture_stop PROPERTIES FIXTURES_CLEANUP wevo_cups TIMEOUT 60)
set_tests_properties(tst_printeroutput PROPERTIES FIXTURES_REQUIRED wevo_cups)
target_compile_definitions(tst_printeroutput PRIVATE WEVO_CUPS_STATE="${WEVO_CUPS_STATE}")
target_link_libraries(tst_printeroutput PRIVATE Cups::Cups)

# The leader test loads the module from build/bin.
add_dependencies(tst_weighinglog weighing-log)
