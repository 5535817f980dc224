# Shared part of the MinGW-w64 cross toolchains (Debian's g++-mingw-w64-*).
# The including file sets LARKSPAN_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR.
#
# The posix thread flavour of the compiler gives the C++ library its full
# thread support; everything is linked statically, so the DLL and the test
# programs need nothing beyond the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

set(triple ${LARKSPAN_MINGW_TRIPLE})
find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc-posix ${triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++-posix ${triple}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triple}-windres REQUIRED)
# The interface compiler (Debian's mingw-w64-tools) for the type library.
find_program(LARKSPAN_WIDL NAMES ${triple}-widl widl)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 and later; no min/max macros from the system headers. GCC 12
# reports a false -Wrestrict inside std::string's operator+ on 32-bit
# targets (GCC bug 105329), which is turned off.
set(CMAKE_C_FLAGS_INIT "-DNOMINMAX -D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_CXX_FLAGS_INIT "-DNOMINMAX -D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -Wno-restrict")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine.
find_program(CMAKE_CROSSCOMPILING_EMULATOR NAMES wine)
unset(triple)
