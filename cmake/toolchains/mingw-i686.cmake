# 32-bit Windows (the server's own platform):
#   cmake --preset win-i686   (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake)
set(LARKSPAN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
