# What the Linux program installs beside itself, and the Debian package
# (cpack -G DEB) made of it.
include(GNUInstallDirs)

# A release's changelog must have an entry for the version it ships.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
string(REGEX MATCH "^mirokante \\(([^)]*)\\)" changelog_top "${changelog_top}")
if(MIROKANTE_RELEASE AND NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "version ${PROJECT_VERSION} of CMakeLists.txt has no entry in "
                      "packaging/changelog")
endif()
set(MIROKANTE_MAINTAINER "The mirokante developers <mirokante@example.org>"
    CACHE STRING "Maintainer of the Debian package")

# Manual pages and the changelog go compressed, without names or dates in
# the gzip header, so that the package is the same from every build.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(pair "docs/mirokante.1:man/man1/mirokante.1.gz"
             "docs/mirokante.ja.1:man/ja/man1/mirokante.1.gz"
             "packaging/changelog:doc/changelog.gz")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 target)
  set(output ${PROJECT_BINARY_DIR}/share/${target})
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                     COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${output}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source}
                     COMMENT "Compressing ${source}")
  list(APPEND compressed ${output})
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})

install(FILES ${PROJECT_BINARY_DIR}/share/man/man1/mirokante.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/share/man/ja/man1/mirokante.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/share/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirokante)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "estimate body measures from a height and a weight, in Japanese")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MIROKANTE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Below the summary, which CPack puts first; an empty line starts a paragraph.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "mirokante is a small interactive console program with Japanese screens.
From a menu it computes an average body weight and a basic daily calorie
consumption from a height, and an obesity degree from a height and a
weight, each shown in a box of asterisks. Two more menu items show the
version information and a note about the software.

Answers are typed as decimal numbers; anything else is asked for again.
On a terminal the screens are shown in UTF-8 with colours; into a file or
a pipe the program writes Shift_JIS text, so that scripts can drive it.")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
