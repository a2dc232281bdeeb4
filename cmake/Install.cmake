# Installing, and the Debian package built from the same rules by CPack:
#   cmake --install build --prefix /usr/local     (DESTDIR=... works too)
#   (cd build && cpack -G DEB)
# The program, its man page, a desktop entry with an icon the program drew
# itself, the web page when web/build.sh has built it, and the documents.
include(GNUInstallDirs)

# The icon: the final picture that the built program exports headless, its
# centred square scaled down by our own area-averaging scaler (libpng is
# already a dependency; an image tool at build time would be a new one).
# Made at build time, so it always shows what this build draws.
add_executable(ellipse_make_icon ${CMAKE_CURRENT_LIST_DIR}/../tools/make_icon.cpp)
target_link_libraries(ellipse_make_icon PRIVATE PNG::PNG)
set(ELLIPSE_ICON ${CMAKE_BINARY_DIR}/icon/ellipse-envelope.png)
add_custom_command(OUTPUT ${ELLIPSE_ICON}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:ellipse-envelope>
    -DSCALER=$<TARGET_FILE:ellipse_make_icon> -DICON=${ELLIPSE_ICON} -DSIZE=256
    -P ${CMAKE_CURRENT_LIST_DIR}/MakeIcon.cmake
  DEPENDS ellipse-envelope ellipse_make_icon ${CMAKE_CURRENT_LIST_DIR}/MakeIcon.cmake
  COMMENT "Drawing the icon with the program" VERBATIM)
add_custom_target(ellipse_icon ALL DEPENDS ${ELLIPSE_ICON})

set(ELLIPSE_TOP ${CMAKE_CURRENT_LIST_DIR}/..)
# Global offset table read-only after start-up, as Debian builds programs.
target_link_options(ellipse-envelope PRIVATE -Wl,-z,relro -Wl,-z,now)
install(TARGETS ellipse-envelope RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET ellipse-envelope-window)
  target_link_options(ellipse-envelope-window PRIVATE -Wl,-z,relro -Wl,-z,now)
  # The program's private library folder: the installed program takes the
  # module from there (the absolute folder configured), never through the
  # library path.
  install(TARGETS ellipse-envelope-window LIBRARY DESTINATION ${ELLIPSE_WINDOW_MODULE_DIR})
endif()
if(TARGET ellipse-envelope-mp4)
  target_link_options(ellipse-envelope-mp4 PRIVATE -Wl,-z,relro -Wl,-z,now)
  install(TARGETS ellipse-envelope-mp4 LIBRARY DESTINATION ${ELLIPSE_WINDOW_MODULE_DIR})
endif()
install(FILES ${ELLIPSE_TOP}/docs/ellipse-envelope.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ELLIPSE_TOP}/docs/ellipse-envelope.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ELLIPSE_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${ELLIPSE_TOP}/README.md ${ELLIPSE_TOP}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures and the documents it links, where its links lead
# (docs/ beside it).
install(DIRECTORY ${ELLIPSE_TOP}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.png" PATTERN "*.gif" PATTERN "*.md")

# The page is built by another toolchain (emscripten) into its own folder;
# it is installed when it is there at install time.
set(ELLIPSE_WEB_PAGE ${ELLIPSE_TOP}/build-web/page CACHE PATH
  "The built web page (web/build.sh), installed when present")
get_filename_component(ELLIPSE_WEB_PAGE ${ELLIPSE_WEB_PAGE} ABSOLUTE)
install(DIRECTORY ${ELLIPSE_WEB_PAGE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ellipse-envelope/web
  OPTIONAL FILES_MATCHING PATTERN "index.html" PATTERN "ellipse-envelope.js"
  PATTERN "ellipse-envelope.wasm" PATTERN "sw.js" PATTERN "manifest.json" PATTERN "icon-*.png")

# The man page's title line and the changelog's newest entry name the version
# by hand; the build refuses to go on when they no longer say what --version
# prints.
set(ELLIPSE_CHANGELOG ${ELLIPSE_TOP}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${ELLIPSE_TOP}/docs/ellipse-envelope.1 ${ELLIPSE_CHANGELOG})
string(REPLACE "." "\\." version_re ${CMAKE_PROJECT_VERSION})
file(STRINGS ${ELLIPSE_TOP}/docs/ellipse-envelope.1 man_title REGEX "^\\.TH " LIMIT_COUNT 1)
file(STRINGS ${ELLIPSE_CHANGELOG} changelog_top LIMIT_COUNT 1)
if(NOT man_title MATCHES " \"ellipse-envelope ${version_re}\" " OR
   NOT changelog_top MATCHES "^ellipse-envelope \\(${version_re}\\) ")
  message(FATAL_ERROR "docs/ellipse-envelope.1 (its .TH line) and packaging/changelog (its "
    "first entry) must name the project's version, ${CMAKE_PROJECT_VERSION}")
endif()

# The Debian package.
set(ELLIPSE_MAINTAINER "ellipse-envelope maintainers <maintainers@ellipse-envelope.example>"
  CACHE STRING "The Debian package's maintainer field")

set(CPACK_PACKAGE_NAME ellipse-envelope)
set(CPACK_PACKAGE_VERSION ${CMAKE_PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ELLIPSE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ellipse drawn as the envelope of perpendicular bisectors")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "An animated geometry lesson: the user types the abscissa c of a second focus
F2 = (c, 0) inside a unit director circle about the first focus F1. As a
point P runs round the circle, the perpendicular bisector of P and F2 is
drawn as its chord, and the chords sweep out the ellipse with foci F1 and F2.

It runs in a window (SDL2) or headless. An explore mode moves the focus with
the arrow keys or the mouse while the chords turn, and a trace leaves the
chords behind in grey. The final picture exports as PNG or as SVG vector
graphics, the whole run as an animated GIF, a smaller animated WebP or an
H.264 video in MP4.")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${ELLIPSE_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# What Debian does after the build's own install (dh_compress and friends):
# the man page and the changelog compressed, the licence as the copyright file.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake)
set(CPACK_ELLIPSE_CHANGELOG ${ELLIPSE_CHANGELOG})  # CPACK_* reaches that script
include(CPack)
