# Helpers every CMakeLists of the project uses, so that warnings, plug-ins and tests are set up alike.
set(WEVO_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Warnings on and fatal for the project's own code (not for generated moc files' includes).
function(wevo_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
endfunction()

# A measurement leader plug-in: a module named <name>.mlp next to the programs.
function(wevo_add_leader name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${WEVO_PLUGIN_OUTPUT_DIRECTORY})
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mlp"
                        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY})
  target_link_libraries(${name} PRIVATE wevo-core ${ARG_LIBS})
  # A leader names its own headers from the project root: "leaders/weighing-log/WeighingLog.h".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  wevo_target_warnings(${name})
endfunction()

# One QtTest class per file: the test is named after the file (tst_weightvalue.cpp -> tst_weightvalue).
# Tests link the libraries and never recompile their sources. WEVO_TEST_CASES_APART_<name>, set
# before, lists the test functions of the file that run as tests of their own (name:function).
function(wevo_add_test source)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  # Test helpers are named from the project root: "tests/support/PtyPeer.h".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    WEVO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    WEVO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  wevo_target_warnings(${name})
  # A program whose every case skipped (a tool missing for initTestCase) shows as skipped.
  set(tests ${name})
  set(apart ${WEVO_TEST_CASES_APART_${name}})
  if(apart)
    # Cases that skip on some machines (hardware, root) are tests of their own, so that CTest shows
    # their skips; the program's test runs all its other cases.
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> "-DAPART=${apart}"
                                  -P ${WEVO_CMAKE_DIR}/RunTestCasesBut.cmake)
    foreach(case IN LISTS apart)
      add_test(NAME ${name}:${case} COMMAND ${name} ${case})
      set_tests_properties(${name}:${case} PROPERTIES
        SKIP_REGULAR_EXPRESSION "Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped")
      list(APPEND tests ${name}:${case})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "Totals: 0 passed, 0 failed, [1-9][0-9]* skipped")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # State such as the outputs' spool files, data such as the records databases, and the settings of
  # the programs a test starts stay in the build tree, never in the user's own, each test apart from
  # the others that run beside it.
  set(env "QT_QPA_PLATFORM=offscreen" "XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state/${name}"
          "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data/${name}"
          "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name}")
  if(WEVO_SANITIZE)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}" LABELS "${ARG_LABELS}")
endfunction()

# Every tst_*.cpp below a folder becomes a test linking the given libraries.
function(wevo_add_tests_in dir)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  foreach(source IN LISTS sources)
    wevo_add_test(${source} LIBS ${ARG_LIBS} LABELS ${ARG_LABELS})
  endforeach()
endfunction()

# A check that runs an outside program (found as tool_var by find_program). It is registered on
# every machine, so that the number of tests never depends on what is installed; where the program
# is missing CTest reports it as skipped and its output says why.
function(wevo_add_tool_test name tool_var)
  cmake_parse_arguments(ARG "" "PACKAGE" "COMMAND;LABELS" ${ARGN})
  if(${tool_var})
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  else()
    set(reason "${tool_var} is not installed (scripts/install-deps test installs ${ARG_PACKAGE})")
    message(STATUS "${name} will be skipped: ${reason}")
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "SKIPPED: ${reason}")
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED: ")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
