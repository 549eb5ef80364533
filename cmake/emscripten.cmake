# The web build: emscripten's own toolchain file, found beside the emcc on
# PATH (Debian's lives in /usr/share/emscripten).
find_program(MIROKANTE_EMCC emcc REQUIRED)
file(REAL_PATH ${MIROKANTE_EMCC} emcc_file)
get_filename_component(emscripten_root ${emcc_file} DIRECTORY)
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
