# Lays Corvalo out as a desktop application: the program, its desktop entry, the icon in
# every drawn size, the AppStream metainfo, the manual page, the licence and the changes. Nothing else the
# build makes (tests, benchmarks, the picture generator) is installed.
include(GNUInstallDirs)

set(CORVALO_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS corvalo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${PROJECT_SOURCE_DIR}/data/${CORVALO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The program carries the same pictures compiled in as its window icon.
foreach(size IN LISTS CORVALO_ICON_SIZES)
  install(FILES ${PROJECT_SOURCE_DIR}/src/resources/pictures/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${CORVALO_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/src/resources/pictures/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${CORVALO_APP_ID}.svg)

configure_file(${PROJECT_SOURCE_DIR}/data/${CORVALO_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${CORVALO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${CORVALO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages are kept compressed; -n leaves the name and time out, so the same page makes
# the same file.
configure_file(${PROJECT_SOURCE_DIR}/data/corvalo.1.in ${PROJECT_BINARY_DIR}/man/corvalo.1 @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/man/corvalo.1.gz
  COMMAND gzip -9nkf corvalo.1
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man
  DEPENDS ${PROJECT_BINARY_DIR}/man/corvalo.1
  VERBATIM)
add_custom_target(corvalo_manpage ALL DEPENDS ${PROJECT_BINARY_DIR}/man/corvalo.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/corvalo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvalo
        RENAME copyright)

# The changes, as a Debian changelog: a native package keeps it as doc/<package>/changelog.gz,
# compressed the same way as the manual page.
set(CORVALO_MAINTAINER "The Corvalo developers <developers@corvalo.org>")
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/doc)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${PROJECT_BINARY_DIR}/doc/changelog -DPACKAGE=corvalo
          -DMAINTAINER=${CORVALO_MAINTAINER} -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMAND gzip -9nf changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/doc
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  VERBATIM)
add_custom_target(corvalo_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvalo)

# The program finds the same translations compiled in; the installed ones come first, so a
# translator can try a newer file without building the program.
install(FILES ${CORVALO_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/corvalo/translations)
