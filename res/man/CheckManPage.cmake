# Fails when groff warns about the page: a misspelt request or a broken font change.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE} ERROR_VARIABLE warnings RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE}: ${warnings}")
endif()
