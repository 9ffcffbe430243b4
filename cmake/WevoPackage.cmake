# The Debian package, made by CPack's DEB generator from the same install rules as
# `cmake --install`, so the package and an install from source never differ in what goes where.
# `scripts/package` makes it; its dependencies come from the shared libraries the programs and
# leaders link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wevo)
set(CPACK_PACKAGE_VENDOR Brelix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Wevo gives an operator remote access to up to 99 RV-3100 weighing indicators on one
RS-485 line: the desktop program wevo, the headless wevo-cli with its systemd service
wevo@NAME, the simulator rv3100-sim and the measurement leaders.")
set(CPACK_PACKAGE_CONTACT "Brelix <${WEVO_MAKER_URL}>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Installed under /usr with DESTDIR, so that the install rules see the final prefix (the unit names
# /usr/bin/wevo-cli), never the folder the package is staged in.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
# The build keeps its debugging information; the package does not.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${WEVO_MAKER_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The project's own libraries come with the package; dpkg-shlibdeps finds them in the staging tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# What no library links and dpkg-shlibdeps cannot see: the fonts the front panels and dialogs ask
# for by name, and the Qt SQL driver the records leader opens by default (SQLite; PostgreSQL by URL).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, ser2net, libqt6sql6-psql")
# The service's user, made when the package is installed on a system that runs systemd.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/res/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package as dpkg sees it, made from the build the tests run on.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
set(WEVO_PACKAGE_FILES
  bin/wevo bin/wevo-cli bin/rv3100-sim
  lib/libwevo-core.so.${PROJECT_VERSION_MAJOR} lib/wevo/leaders/weighing-log.mlp
  lib/systemd/system/wevo@.service lib/sysusers.d/wevo.conf
  share/man/man1/wevo.1 share/man/man1/wevo-cli.1 share/man/man1/rv3100-sim.1
  share/bash-completion/completions/wevo-cli share/bash-completion/completions/rv3100-sim
  share/applications/${WEVO_APP_ID}.desktop share/metainfo/${WEVO_APP_ID}.metainfo.xml
  share/mime/packages/wevo.xml share/icons/hicolor/48x48/apps/wevo.png
  share/wevo/help/index.html share/doc/wevo/LICENSE)
wevo_add_tool_test(debian_package DPKG_SHLIBDEPS PACKAGE dpkg-dev LABELS cli
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DOUT=${CMAKE_BINARY_DIR}/package-check
          "-DFILES=${WEVO_PACKAGE_FILES}" -P ${CMAKE_CURRENT_LIST_DIR}/CheckPackage.cmake)
set_tests_properties(debian_package PROPERTIES TIMEOUT 300)
