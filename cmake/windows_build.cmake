# Beside the native build, the Windows program cross-built with mingw-w64 into
# windows/mirokante.exe, so that the tests can run it under Wine. On by
# default when testing, where the cross compiler is installed.
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
# Decided again at each configure unless set on the command line, so that a
# build first configured without tests or without mingw-w64 picks it up later.
if(NOT DEFINED CACHE{MIROKANTE_WINDOWS})
  if(MINGW_CXX AND BUILD_TESTING)
    set(MIROKANTE_WINDOWS ON)
  else()
    set(MIROKANTE_WINDOWS OFF)
  endif()
endif()

if(MIROKANTE_WINDOWS)
  include(ExternalProject)
  set(MIROKANTE_WINDOWS_EXE ${PROJECT_BINARY_DIR}/windows/mirokante.exe)
  set(MIROKANTE_WINDOWS_COLOUR_PROBE ${PROJECT_BINARY_DIR}/windows/console_colour_probe.exe)
  set(MIROKANTE_WINDOWS_CTRL_C_PROBE ${PROJECT_BINARY_DIR}/windows/console_ctrl_c_probe.exe)
  ExternalProject_Add(windows_program
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/windows
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
               -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=${BUILD_TESTING}
    BUILD_BYPRODUCTS ${MIROKANTE_WINDOWS_EXE} ${MIROKANTE_WINDOWS_COLOUR_PROBE}
                     ${MIROKANTE_WINDOWS_CTRL_C_PROBE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    # After the native program, from the same sources: an error in them is
    # then reported once, by the native build, and not again for Windows.
    DEPENDS mirokante)
endif()
