# The program's rooms, one library target each, with the dependencies that
# room has and no others. Used by the native build (twice when the tests
# want the software-extended twin) and by the web build.
#
#   ellipse_font(<out-var>)        the 8 x 8 font converted from the console font
#   ellipse_rooms(<suffix> [SOFT] [WEB] [WINDOW_MODULE])
#
# SOFT builds every formula on the software extended type; WEB puts the
# page's console and driver in place of the terminal and the window, and
# builds the file exports but the PNG (the page's is its canvas's) to write
# into the module's memory files, on the libwebp built beside the page
# (target webp), without threads; WINDOW_MODULE builds the
# window driver as a module too, and a driver table that loads it. On
# Windows the window is linked in, common/ takes platform_windows.cpp and
# an MP4 is refused (export/mp4_unavailable.cpp).

set(ELLIPSE_SRC ${CMAKE_CURRENT_LIST_DIR}/../src)
# The system under the program (common/platform.h): one of its two sides.
if(WIN32)
  set(ELLIPSE_PLATFORM windows)
else()
  set(ELLIPSE_PLATFORM posix)
endif()
get_filename_component(ELLIPSE_SRC ${ELLIPSE_SRC} ABSOLUTE)

# The converter runs on the build machine, so it is built with the
# machine's own compiler, whatever the target is.
function(ellipse_font out_var)
  set(generated ${CMAKE_BINARY_DIR}/generated)
  set(font_inc ${generated}/font8x8.inc)
  if(NOT TARGET ellipse_font_inc)
    find_program(ELLIPSE_HOST_CXX NAMES g++ c++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
    set(tool ${ELLIPSE_SRC}/../tools/psf_to_font.cpp)
    add_custom_command(
      OUTPUT ${font_inc}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${ELLIPSE_HOST_CXX} -O1 -o ${generated}/psf_to_font ${tool} -lz
      COMMAND ${generated}/psf_to_font ${ELLIPSE_FONT} ${font_inc}
      DEPENDS ${tool} ${ELLIPSE_FONT}
      COMMENT "Converting the 8 x 8 console font")
    add_custom_target(ellipse_font_inc DEPENDS ${font_inc})
  endif()
  set(${out_var} ${font_inc} PARENT_SCOPE)
endfunction()

function(ellipse_rooms suffix)
  cmake_parse_arguments(ROOM "SOFT;WEB;WINDOW_MODULE" "" "" ${ARGN})
  set(S ${ELLIPSE_SRC})
  ellipse_font(font_inc)

  add_library(ellipse_common${suffix} STATIC
    ${S}/common/soft_extended.cpp ${S}/common/soft_extended_trig.cpp
    ${S}/common/soft_extended_decimal.cpp ${S}/common/stored_real.cpp ${S}/common/process.cpp
    ${S}/common/platform_${ELLIPSE_PLATFORM}.cpp)
  target_include_directories(ellipse_common${suffix} PUBLIC ${S})
  if(ROOM_SOFT)
    target_compile_definitions(ellipse_common${suffix} PUBLIC ELLIPSE_SOFT_EXTENDED=1)
  endif()

  add_library(ellipse_surface${suffix} STATIC
    ${S}/display/surface/graphics.cpp ${S}/display/surface/frame_diff.cpp
    ${S}/display/surface/raster.cpp)
  add_dependencies(ellipse_surface${suffix} ellipse_font_inc)
  target_include_directories(ellipse_surface${suffix} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(ellipse_surface${suffix} PUBLIC ellipse_common${suffix})

  add_library(ellipse_geometry${suffix} STATIC
    ${S}/geometry/plane.cpp ${S}/geometry/intersect.cpp ${S}/geometry/construction.cpp)
  # Geometry computes only: it links nothing of the display.
  target_link_libraries(ellipse_geometry${suffix} PUBLIC ellipse_common${suffix})

  # The drivers: each its own target, and the table over them.
  add_library(ellipse_driver_memory${suffix} STATIC ${S}/display/drivers/memory/memory_driver.cpp)
  target_link_libraries(ellipse_driver_memory${suffix} PUBLIC ellipse_surface${suffix})
  add_library(ellipse_drivers${suffix} STATIC ${S}/display/drivers/bootstrap.cpp)
  target_link_libraries(ellipse_drivers${suffix} PUBLIC ellipse_driver_memory${suffix})
  if(ROOM_WEB)
    add_library(ellipse_driver_web${suffix} STATIC
      ${S}/display/drivers/web/web_driver.cpp ${S}/display/drivers/web/web_page.cpp
      ${S}/display/drivers/web/canvas_image.cpp)
    target_link_libraries(ellipse_driver_web${suffix} PUBLIC ellipse_surface${suffix})
    target_compile_definitions(ellipse_drivers${suffix} PRIVATE ELLIPSE_DRIVER_WEB=1)
    target_link_libraries(ellipse_drivers${suffix} PUBLIC ellipse_driver_web${suffix})
  else()
    set(sdl_sources
      ${S}/display/drivers/sdl/sdl_driver.cpp ${S}/display/drivers/sdl/sdl_present.cpp
      ${S}/display/drivers/sdl/keymap.cpp ${S}/display/drivers/sdl/sdl_input.cpp
      ${S}/display/drivers/sdl/x_window_watch.cpp ${S}/display/drivers/sdl/window_place.cpp
      ${S}/display/drivers/sdl/x_kiosk.cpp
      ${S}/display/drivers/sdl/smooth_scale.cpp ${S}/display/drivers/overlay_screen.cpp)
    set(sdl_libraries ${ELLIPSE_SDL2} PkgConfig::X11)
    add_library(ellipse_driver_sdl${suffix} STATIC ${sdl_sources})
    target_link_libraries(ellipse_driver_sdl${suffix} PUBLIC ellipse_surface${suffix} ${ELLIPSE_SDL2})
    # X itself for its error handlers alone: another client may destroy the
    # window or cut the connection, which Xlib's defaults end the process on.
    if(TARGET PkgConfig::X11)
      target_link_libraries(ellipse_driver_sdl${suffix} PRIVATE PkgConfig::X11)
    endif()
    target_compile_definitions(ellipse_drivers${suffix} PRIVATE ELLIPSE_DRIVER_SDL=1)
    target_link_libraries(ellipse_drivers${suffix} PUBLIC ellipse_driver_sdl${suffix})

    # The program's own table, with the window driver as a module loaded
    # when a window is opened (drivers/window_module.cpp). The tests link
    # the table above, the driver inside. The module takes the few things
    # it needs from the program (sdl/host_symbols.list), so it is built
    # from the driver's sources alone.
    if(ROOM_WINDOW_MODULE)
      set(module ellipse-envelope-window)
      add_library(${module} MODULE ${S}/display/drivers/sdl/sdl_module.cpp ${sdl_sources})
      target_include_directories(${module} PRIVATE ${S})
      target_link_libraries(${module} PRIVATE ${sdl_libraries})
      set_target_properties(${module} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
      # A private folder under the multiarch library folder (not right under
      # lib/, where a package would have to run ldconfig for it).
      include(GNUInstallDirs)
      if(CMAKE_LIBRARY_ARCHITECTURE)
        set(module_dir lib/${CMAKE_LIBRARY_ARCHITECTURE}/ellipse-envelope)
      else()
        set(module_dir ${CMAKE_INSTALL_LIBDIR}/ellipse-envelope)
      endif()
      # Others' write bits off in the build tree too (a umask of 002 leaves
      # them on): the program refuses a module that others could change.
      add_custom_command(TARGET ${module} POST_BUILD COMMAND chmod go-w $<TARGET_FILE:${module}>
        VERBATIM)
      # The folders the program is installed to, absolute as configured: the
      # build's own prefix and the Debian package's (cmake/Install.cmake).
      # Run from one of them, the program takes the module from the library
      # folder there; run from anywhere else, only from beside itself.
      set(places "")
      set(prefixes ${CMAKE_INSTALL_PREFIX} ${ELLIPSE_PACKAGE_PREFIX})
      list(REMOVE_DUPLICATES prefixes)
      foreach(prefix IN LISTS prefixes)
        cmake_path(APPEND prefix ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE bin)
        cmake_path(APPEND prefix ${module_dir} OUTPUT_VARIABLE lib)
        cmake_path(NORMAL_PATH bin)
        cmake_path(NORMAL_PATH lib)
        string(APPEND places "    {\"${bin}\", \"${lib}\"},\n")
      endforeach()
      set(places_header ${CMAKE_BINARY_DIR}/generated/window_module_places.h)
      file(CONFIGURE OUTPUT ${places_header} CONTENT
        "// Made by cmake/EllipseRooms.cmake from the install prefixes.\n#pragma once\n\n\
struct InstalledPlace {\n  const char* programFolder;\n  const char* moduleFolder;\n};\n\n\
inline constexpr InstalledPlace kInstalledPlaces[] = {\n${places}};\n")
      # The library folder seen from the program's folder, for the tests: a
      # module planted there beside a copied program must not be loaded.
      file(RELATIVE_PATH module_from_bin /root/${CMAKE_INSTALL_BINDIR} /root/${module_dir})
      # The checked loading of the program's modules (the window's, the MP4's).
      add_library(ellipse_modules${suffix} STATIC ${S}/common/module_loader.cpp)
      target_include_directories(ellipse_modules${suffix} PUBLIC ${S}
        PRIVATE ${CMAKE_BINARY_DIR}/generated)
      target_link_libraries(ellipse_modules${suffix} PRIVATE ${CMAKE_DL_LIBS})
      add_library(ellipse_drivers_loading${suffix} STATIC ${S}/display/drivers/bootstrap.cpp
        ${S}/display/drivers/window_module.cpp)
      target_compile_definitions(ellipse_drivers_loading${suffix} PRIVATE ELLIPSE_DRIVER_SDL_MODULE=1)
      target_link_libraries(ellipse_drivers_loading${suffix} PUBLIC ellipse_driver_memory${suffix}
        PRIVATE ellipse_modules${suffix})
      add_dependencies(ellipse_drivers_loading${suffix} ${module})
      set(ELLIPSE_WINDOW_MODULE_DIR ${module_dir} PARENT_SCOPE)
      set(ELLIPSE_HOST_SYMBOLS ${S}/display/drivers/sdl/host_symbols.list PARENT_SCOPE)
      set(ELLIPSE_WINDOW_MODULE_FROM_BIN ${module_from_bin} PARENT_SCOPE)
    endif()
  endif()

  set(console_sources ${S}/display/console/number_reader.cpp ${S}/display/console/line_editor.cpp
    ${S}/display/console/delay.cpp ${S}/display/console/key_events.cpp)
  if(ROOM_WEB)
    add_library(ellipse_console${suffix} STATIC ${console_sources}
      ${S}/display/console/page_console.cpp)
    target_link_libraries(ellipse_console${suffix} PUBLIC ellipse_surface${suffix}
      PRIVATE ellipse_driver_web${suffix})
  else()
    add_library(ellipse_console${suffix} STATIC ${console_sources}
      ${S}/display/console/terminal.cpp ${S}/display/console/terminal_console.cpp)
    target_link_libraries(ellipse_console${suffix} PUBLIC ellipse_surface${suffix})
  endif()

  add_library(ellipse_control${suffix} STATIC
    ${S}/control/run_program.cpp ${S}/control/animate.cpp ${S}/control/save_picture.cpp
    ${S}/control/explore.cpp ${S}/control/trace.cpp ${S}/control/proof.cpp
    ${S}/control/help.cpp ${S}/control/labels.cpp ${S}/control/input.cpp)
  target_link_libraries(ellipse_control${suffix} PUBLIC ellipse_geometry${suffix}
    ellipse_console${suffix} ellipse_surface${suffix})

  if(ROOM_WEB)
    add_library(ellipse_export${suffix} STATIC
      ${S}/export/atomic_file.cpp ${S}/export/gif_export.cpp ${S}/export/svg_export.cpp
      ${S}/export/gif_lzw.cpp ${S}/export/webp_export.cpp ${S}/export/webp_encoder.cpp
      ${S}/export/webp_container.cpp ${S}/export/webp_from_gif.cpp)
    target_link_libraries(ellipse_export${suffix} PUBLIC ellipse_surface${suffix} PRIVATE webp)
    target_compile_definitions(ellipse_export${suffix} PRIVATE ELLIPSE_WEBP_WORKERS=0)
  endif()

  if(NOT ROOM_WEB)
    add_library(ellipse_export${suffix} STATIC
      ${S}/export/atomic_file.cpp ${S}/export/png_export.cpp ${S}/export/gif_export.cpp
      ${S}/export/svg_export.cpp ${S}/export/gif_lzw.cpp
      ${S}/export/webp_export.cpp ${S}/export/webp_encoder.cpp ${S}/export/webp_container.cpp)
    target_link_libraries(ellipse_export${suffix} PUBLIC ellipse_surface${suffix}
      PRIVATE PNG::PNG ZLIB::ZLIB PkgConfig::WEBP Threads::Threads)
    # The MP4 encoder (FFmpeg): in the program's build a module beside the
    # window's, loaded only for an MP4 (export/mp4_module.cpp), taking the
    # few things it needs from the program (export/mp4_host_symbols.list);
    # linked in otherwise.
    if(WIN32)
      # FFmpeg is not built for Windows: an MP4 is refused there.
      add_library(ellipse_mp4${suffix} STATIC ${S}/export/mp4_unavailable.cpp)
      target_link_libraries(ellipse_mp4${suffix} PUBLIC ellipse_surface${suffix})
    elseif(ROOM_WINDOW_MODULE)
      set(mp4_module ellipse-envelope-mp4)
      add_library(${mp4_module} MODULE ${S}/export/mp4_module_entry.cpp ${S}/export/mp4_export.cpp)
      target_include_directories(${mp4_module} PRIVATE ${S})
      target_link_libraries(${mp4_module} PRIVATE PkgConfig::FFMPEG)
      set_target_properties(${mp4_module} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
      add_library(ellipse_mp4${suffix} STATIC ${S}/export/mp4_module.cpp)
      target_link_libraries(ellipse_mp4${suffix} PUBLIC ellipse_surface${suffix}
        PRIVATE ellipse_modules${suffix})
      add_custom_command(TARGET ${mp4_module} POST_BUILD COMMAND chmod go-w $<TARGET_FILE:${mp4_module}>
        VERBATIM)  # refused otherwise under a umask that lets the group write
      add_dependencies(ellipse_mp4${suffix} ${mp4_module})
      set(ELLIPSE_MP4_HOST_SYMBOLS ${S}/export/mp4_host_symbols.list PARENT_SCOPE)
    else()
      add_library(ellipse_mp4${suffix} STATIC ${S}/export/mp4_export.cpp)
      target_link_libraries(ellipse_mp4${suffix} PUBLIC ellipse_export${suffix} PRIVATE PkgConfig::FFMPEG)
    endif()
    add_library(ellipse_app${suffix} STATIC ${S}/app/options.cpp ${S}/app/setup.cpp
      ${S}/app/focus_option.cpp)
    # Linked with one of the driver tables: the program's or the tests'.
    target_link_libraries(ellipse_app${suffix} PUBLIC ellipse_control${suffix}
      ellipse_export${suffix} ellipse_mp4${suffix})
    # --version prints the project's version, the one the package carries.
    target_compile_definitions(ellipse_app${suffix} PRIVATE
      ELLIPSE_VERSION="${CMAKE_PROJECT_VERSION}")
  endif()
endfunction()
