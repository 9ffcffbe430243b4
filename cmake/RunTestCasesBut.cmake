# Runs the QtTest program PROGRAM on all its test functions but those in APART, which run as
# tests of their own; fails when the program fails.
execute_process(COMMAND ${PROGRAM} -functions OUTPUT_VARIABLE listed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed")
endif()
string(REPLACE "()" "" listed "${listed}")
string(REPLACE "\n" ";" cases "${listed}")
list(REMOVE_ITEM cases "" ${APART})
execute_process(COMMAND ${PROGRAM} ${cases} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${result})")
endif()
