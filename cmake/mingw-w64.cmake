# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads: std::thread and
# std::mutex need them). tools/windows.sh passes Qt and the Firebird client on the command line.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESORIN_MINGW_PREFIX x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TESORIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESORIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TESORIN_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESORIN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Qt's package files live outside the compiler's root (CMAKE_PREFIX_PATH).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
