# What the Linux program installs beside itself (cmake --install); the
# Debian package is built from debian/ by debhelper, which runs the same.
include(GNUInstallDirs)

# A release's changelog must have an entry for the version it ships: the
# Debian version's upstream part, before its revision.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog changelog_top LIMIT_COUNT 1)
string(REGEX MATCH "^mirokante \\(([^)-]*)(-[^)]*)?\\)" changelog_top "${changelog_top}")
if(MIROKANTE_RELEASE AND NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "version ${PROJECT_VERSION} of CMakeLists.txt has no entry in "
                      "debian/changelog")
endif()
# The copyright and the changelog beside the manual pages; a Debian package
# build leaves them to debhelper.
option(MIROKANTE_INSTALL_DOCS "Install the copyright file and the changelog" ON)

# Manual pages and the changelog go compressed, without names or dates in
# the gzip header, so that the package is the same from every build.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(pair "docs/mirokante.1:man/man1/mirokante.1.gz"
             "docs/mirokante.ja.1:man/ja/man1/mirokante.1.gz"
             "debian/changelog:doc/changelog.gz")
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
if(MIROKANTE_INSTALL_DOCS)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/share/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
