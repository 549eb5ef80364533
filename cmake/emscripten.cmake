# The web build: emscripten's own toolchain file, found beside the emcc on
# PATH (Debian's lives in /usr/share/emscripten).
find_program(MIROKANTE_EMCC emcc REQUIRED)
file(REAL_PATH ${MIROKANTE_EMCC} emcc_file)
get_filename_component(emscripten_root ${emcc_file} DIRECTORY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
# A page is paid for by its size, and the program's speed is never felt:
# the release is built for size, optimised as a whole at the link (a tenth
# less of the program to fetch).
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto -DNDEBUG" CACHE STRING "Flags of the web release")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Oz -flto" CACHE STRING "Link flags of the web release")
