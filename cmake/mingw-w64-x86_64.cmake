# CMake toolchain file: 64-bit Windows with Debian 12's mingw-w64 (GCC 12).
# The POSIX thread model is named explicitly: GCC 12's win32 model (Debian's default alternative)
# has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VTRN_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   /usr/bin/${VTRN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${VTRN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER  /usr/bin/${VTRN_MINGW}-windres)

# Libraries for the target: Debian's mingw packages (zlib) and the cross-built SDL2 in
# VTRN_WIN_DEPS (scripts/build-win-deps.sh), which is searched first.
if(NOT DEFINED VTRN_WIN_DEPS)
  set(VTRN_WIN_DEPS "$ENV{VTRN_WIN_DEPS}")
endif()
if(NOT VTRN_WIN_DEPS)
  set(VTRN_WIN_DEPS /var/cache/vtrn/win-deps)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VTRN_WIN_DEPS)
set(CMAKE_FIND_ROOT_PATH ${VTRN_WIN_DEPS} /usr/${VTRN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built for Windows run through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
