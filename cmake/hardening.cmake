# Release-grade builds: the Linux program hardened as Debian hardens its
# packages, and, for distribution, no build folder left inside any binary, so
# that two builds of one commit in different folders give the same bytes.
option(MIROKANTE_RELEASE "Build for distribution: no build folder or compiler note inside" OFF)
if(MIROKANTE_RELEASE)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()

# Not with the sanitizers or the fuzzer, which bring their own checks, nor
# where the builder brings its own flags (a Debian package's dpkg-buildflags).
option(MIROKANTE_HARDENING "Harden the Linux program with the project's own flags" ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND MIROKANTE_HARDENING AND NOT MIROKANTE_SANITIZE
   AND NOT MIROKANTE_FUZZ)
  include(CheckCXXCompilerFlag)
  # PIE rather than PIC for everything: PIC code would forgo the inlining
  # that the text-copying loop lives on.
  add_compile_options(-fPIE -fstack-protector-strong -fstack-clash-protection)
  add_link_options(-pie)
  check_cxx_compiler_flag(-fcf-protection MIROKANTE_HAS_CF_PROTECTION)
  if(MIROKANTE_HAS_CF_PROTECTION)
    add_compile_options(-fcf-protection)
  endif()
  # Fortification needs the optimiser.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
