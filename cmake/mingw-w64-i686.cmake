# Cross-build for 32-bit Windows with Debian's mingw-w64 (posix threads):
#   cmake -S . -B build-windows-x86 -G Ninja --toolchain cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
