# Makes the Debian package of the build in OUT and checks it as dpkg sees it: dpkg-deb reads it,
# it holds every file an installation needs under /usr, its unit runs /usr/bin/wevo-cli, and its
# dependencies were read from the libraries the programs link.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${OUT}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB package ${OUT}/wevo_*.deb)
if(NOT result EQUAL 0 OR NOT package)
  message(FATAL_ERROR "cpack made no package:\n${output}")
endif()

execute_process(COMMAND dpkg-deb --field ${package} Package Depends Architecture
                RESULT_VARIABLE result OUTPUT_VARIABLE fields)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot read ${package}")
endif()
foreach(expected "Package: wevo" "Depends: .*libqt6core6 \\(>= " "Depends: .*libqt6widgets6" "Depends: .*libcups2")
  if(NOT fields MATCHES "${expected}")
    message(FATAL_ERROR "${package}: no '${expected}' in its control fields:\n${fields}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --contents ${package} RESULT_VARIABLE result OUTPUT_VARIABLE contents)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot list ${package}")
endif()
foreach(path IN LISTS FILES)
  if(NOT contents MATCHES " \\./usr/${path}( ->|\n)")
    message(FATAL_ERROR "${package} lacks /usr/${path}:\n${contents}")
  endif()
endforeach()
if(contents MATCHES "/usr/local/")
  message(FATAL_ERROR "${package} installs below /usr/local")
endif()

execute_process(COMMAND dpkg-deb --fsys-tarfile ${package} OUTPUT_FILE ${OUT}/data.tar)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${OUT}/data.tar ./usr/lib/systemd/system/wevo@.service
                WORKING_DIRECTORY ${OUT})
file(STRINGS ${OUT}/usr/lib/systemd/system/wevo@.service exec REGEX "^ExecStart=")
if(NOT exec STREQUAL "ExecStart=/usr/bin/wevo-cli run /etc/wevo/%i.rv3")
  message(FATAL_ERROR "the packaged unit runs ${exec}")
endif()
