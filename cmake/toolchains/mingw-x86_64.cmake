# 64-bit Windows:
#   cmake --preset win-x86_64   (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake)
set(LARKSPAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
