# Cross-compiling Corvane for 64-bit Windows with Debian's mingw-w64 "posix"
# toolchain (its std::thread and std::mutex are the ones the program uses).
#
# The libraries come from the folder scripts/windows-deps prints; give it as
#   -DCORVANE_WINDOWS_DEPS=<folder>   or in the environment variable of that name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_host}-g++-posix)
set(CMAKE_RC_COMPILER ${_host}-windres)
set(CMAKE_AR ${_host}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_host}-ranlib CACHE FILEPATH "")

if(NOT CORVANE_WINDOWS_DEPS AND DEFINED ENV{CORVANE_WINDOWS_DEPS})
  set(CORVANE_WINDOWS_DEPS $ENV{CORVANE_WINDOWS_DEPS})
endif()
if(NOT CORVANE_WINDOWS_DEPS)
  message(FATAL_ERROR "CORVANE_WINDOWS_DEPS is not set: run scripts/windows-deps and pass the folder it prints")
endif()
set(CORVANE_WINDOWS_DEPS ${CORVANE_WINDOWS_DEPS} CACHE PATH "Cross-built libraries for Windows")
# try_compile projects get the toolchain file again; they need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANE_WINDOWS_DEPS)

# Find libraries and headers only among the cross-built ones and mingw's own;
# programs (pkg-config, windres) come from the build machine.
set(CMAKE_FIND_ROOT_PATH ${CORVANE_WINDOWS_DEPS} /usr/${_host})
set(CMAKE_PREFIX_PATH ${CORVANE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ENV{PKG_CONFIG_LIBDIR} ${CORVANE_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run under Wine (Debian keeps its 64-bit loader off PATH).
find_program(CORVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CORVANE_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CORVANE_WINE64})
endif()
