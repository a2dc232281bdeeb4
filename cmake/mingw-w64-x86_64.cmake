# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (its posix
# thread flavour, for std::thread and the C++ mutexes). The libraries built
# by scripts/windows.sh sit in ELLIPSE_WINDOWS_PREFIX; zlib comes with the
# toolchain's own root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${triple}-strip CACHE FILEPATH "")

if(NOT ELLIPSE_WINDOWS_PREFIX)
  set(ELLIPSE_WINDOWS_PREFIX $ENV{ELLIPSE_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH ${ELLIPSE_WINDOWS_PREFIX} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The checks' own projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ELLIPSE_WINDOWS_PREFIX)

# pkg-config sees the prefix's .pc files and nothing of the build machine.
if(ELLIPSE_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${ELLIPSE_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# The tests run under wine.
find_program(ELLIPSE_WINE NAMES wine)
if(ELLIPSE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ELLIPSE_WINE})
endif()
