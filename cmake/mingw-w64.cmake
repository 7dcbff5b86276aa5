# Cross-build for 64-bit Windows with MinGW-w64 (GCC, posix threads); the tests run
# under Wine. The third-party libraries come from scripts/windows-deps.sh, installed in
# build/windows-deps/prefix unless VELLANOR_WINDOWS_DEPS names another folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(DEFINED ENV{VELLANOR_WINDOWS_DEPS})
  set(VELLANOR_WINDOWS_DEPS "$ENV{VELLANOR_WINDOWS_DEPS}")
else()
  get_filename_component(VELLANOR_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix" ABSOLUTE)
endif()
# Seen again by try_compile, which reads the toolchain file anew.
set(ENV{VELLANOR_WINDOWS_DEPS} "${VELLANOR_WINDOWS_DEPS}")

# Libraries, headers and packages come from the deps folder alone; programs (python3,
# the generators' interpreter) from this machine.
set(CMAKE_FIND_ROOT_PATH "${VELLANOR_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every library there is static: no import library may be taken for one.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ENV{PKG_CONFIG_LIBDIR} "${VELLANOR_WINDOWS_DEPS}/lib/pkgconfig:${VELLANOR_WINDOWS_DEPS}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The C++ runtime, libgcc and winpthread go statically into each program and DLL, so a
# program's own operator new also serves the runtime's allocations, and none of their
# symbols is exported from a DLL.
set(_runtime "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_runtime} -Wl,--stack,1048576")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_runtime} -Wl,--exclude-libs,ALL")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_runtime} -Wl,--exclude-libs,ALL")

# CTest and test discovery run the programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh")
