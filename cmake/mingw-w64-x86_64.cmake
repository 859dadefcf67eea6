# Cross build for 64-bit Windows with the MinGW-w64 compilers of the build
# machine:  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BOARDXLATE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BOARDXLATE_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${BOARDXLATE_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${BOARDXLATE_MINGW_PREFIX}-windres)

# Headers and libraries come from the cross tree only; programs run during
# the build are the build machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${BOARDXLATE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
