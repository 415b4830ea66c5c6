# The Debian package: `cpack -G DEB` in the build folder. Its runtime dependencies are the
# shared libraries dpkg-shlibdeps finds, plus the font whose metrics the layout relies on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvalo)
set(CPACK_PACKAGE_VENDOR "The Corvalo developers")
set(CPACK_PACKAGE_CONTACT "${CORVALO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graph of CPU and memory use")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVALO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvalo.org/")
# Under the summary line, which CPack puts first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Corvalo shows, in one small window, a scrolling line graph of CPU use,
physical-memory use and its own virtual-memory use, each in percent of the
whole. A settings window shows the raw figures and sets each trace's colour,
width and visibility, the grid, the background, the sampling period and
whether the window stays on top.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# Qt's Wayland platform: without it a Wayland desktop that offers no XWayland cannot show the
# program at all. Recommended, not required, since X11 needs none of it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
