# What is installed, and the Debian package and the source archive that CPack makes of it.

find_program(GZIP_PROGRAM gzip REQUIRED)
set(SPANIMPORT_MAINTAINER "spanimport developers <spanimport@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# Compressed as Debian ships them; -n leaves out the name and time, so the bytes depend on
# the content alone.
function(spanimport_gzip source compressed)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${compressed}
        DEPENDS ${source}
        VERBATIM)
endfunction()
spanimport_gzip(${PROJECT_SOURCE_DIR}/man/spanimport.1 ${PROJECT_BINARY_DIR}/spanimport.1.gz)

# The package's changelog is CHANGELOG.md in Debian's form; its newest entry must be the
# version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md newest_entry REGEX "^## " LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^## ${PROJECT_VERSION} ")
    message(FATAL_ERROR "CHANGELOG.md starts with '${newest_entry}', not version ${PROJECT_VERSION}")
endif()
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/changelog
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
        -DOUTPUT=${PROJECT_BINARY_DIR}/changelog -DPACKAGE=${PROJECT_NAME}
        -DMAINTAINER=${SPANIMPORT_MAINTAINER} -P ${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/debian_changelog.cmake
    VERBATIM)
spanimport_gzip(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(spanimport_compressed_documents ALL
    DEPENDS ${PROJECT_BINARY_DIR}/spanimport.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

install(TARGETS spanimport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/spanimport.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completion/spanimport.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME spanimport)
install(FILES completion/_spanimport
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES completion/spanimport.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES README.md packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(SPANIMPORT_STATIC_LINK)
    install(FILES packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME spanimport)
endif()

set(CPACK_PACKAGE_NAME spanimport)
set(CPACK_PACKAGE_VENDOR "the spanimport authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report the file and date-time columns named on the command line")
# Debian's extended description: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
"spanimport reads the path of a file to import and the numbers of the two
columns of that file that hold a start and an end date-time from its command
line, and writes the three settings to standard output, one per line. Scripts
call it to have one exact, well-checked reading of a command line.
.
Malformed command lines get one exact diagnostic and the usage listing on
standard error, with status 2. The program is linked statically by default,
so that a start costs as little as possible.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPANIMPORT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT SPANIMPORT_STATIC_LINK)
    # A dynamic build depends on the shared C and C++ runtimes; a static one on nothing.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# The source archive holds what git tracks: everything untracked when CMake ran (build
# trees, earlier archives, fuzzer findings) is left out, and so are .git and this build.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}")
# CPack writes these regular expressions into its configuration file as they stand, so
# every backslash is doubled to reach the expression itself.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/_CPack_Packages/" "\\\\.tar\\\\.gz$")
function(spanimport_ignore_in_source_archive path)
    string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\\\\\1" escaped "${path}")
    set(CPACK_SOURCE_IGNORE_FILES ${CPACK_SOURCE_IGNORE_FILES} "^${escaped}" PARENT_SCOPE)
endfunction()
spanimport_ignore_in_source_archive("${PROJECT_BINARY_DIR}/")
execute_process(
    COMMAND git -C "${PROJECT_SOURCE_DIR}" ls-files --others --directory
    OUTPUT_VARIABLE untracked
    ERROR_QUIET
    RESULT_VARIABLE git_failed)
if(NOT git_failed)
    string(REPLACE "\n" ";" untracked "${untracked}")
    foreach(path IN LISTS untracked)
        if(path)
            spanimport_ignore_in_source_archive("${PROJECT_SOURCE_DIR}/${path}")
        endif()
    endforeach()
else()
    list(APPEND CPACK_SOURCE_IGNORE_FILES "/build/" "/fuzz/found/")
endif()

# cpack reads SOURCE_DATE_EPOCH for the times it writes into the package.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_project_config.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
    "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
    "    set(ENV{SOURCE_DATE_EPOCH} \"${SPANIMPORT_SOURCE_DATE_EPOCH}\")\n"
    "endif()\n")
include(CPack)
