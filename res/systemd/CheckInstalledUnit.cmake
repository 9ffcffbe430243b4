# Installs the build below PREFIX and has systemd check the unit found there: its ExecStart must
# name the wevo-cli installed with it, whatever prefix the install was given.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install --prefix ${PREFIX} failed")
endif()
file(STRINGS ${PREFIX}/lib/systemd/system/wevo@.service exec REGEX "^ExecStart=")
if(NOT exec STREQUAL "ExecStart=${PREFIX}/bin/wevo-cli run /etc/wevo/%i.rv3")
  message(FATAL_ERROR "the installed unit runs ${exec}")
endif()
# systemd checks an instance, not the template.
configure_file(${PREFIX}/lib/systemd/system/wevo@.service ${PREFIX}/check/wevo@plant.service COPYONLY)
execute_process(COMMAND ${ANALYZE} verify --man=no ${PREFIX}/check/wevo@plant.service RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "systemd-analyze verify refuses the unit installed below ${PREFIX}")
endif()
