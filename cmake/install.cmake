# What is installed, and where: the program, its manual page, the completions for bash, zsh
# and fish, and the documentation.

# The manual page, with the version and the date of debian/changelog's newest entry.
configure_file(man/spanimport.1.in ${PROJECT_BINARY_DIR}/spanimport.1 @ONLY)

# zsh looks in vendor-completions for what the distribution installs under /usr, and in
# site-functions for /usr/local; under another prefix a user adds that folder to fpath.
# Decided when installing, since `cmake --install --prefix` may name another prefix than
# the configured one; the tests of an installed package decide it the same way.
set(spanimport_zsh_folder_rule [[
    set(zsh_folder site-functions)
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(zsh_folder vendor-completions)
    endif()]])
install(CODE "${spanimport_zsh_folder_rule}")

# Every file that is installed, under the prefix: the one list of them. Each install's record
# is made from it before a file is copied, and an install whose rules below copied others
# fails.
set(spanimport_installed_files
    ${CMAKE_INSTALL_BINDIR}/spanimport
    ${CMAKE_INSTALL_MANDIR}/man1/spanimport.1
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions/spanimport
    "${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder}/_spanimport"
    ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d/spanimport.fish
    ${CMAKE_INSTALL_DOCDIR}/README.md
    ${CMAKE_INSTALL_DOCDIR}/LICENSE
    ${CMAKE_INSTALL_DOCDIR}/changelog)

# What each install writes, kept in the build tree so that tools/uninstall.sh removes what
# was installed under the destination it is given and no more, even after an install that
# failed midway: the folders that the install makes, found before any file is copied, and
# the files. One record per destination (the absolute prefix, behind DESTDIR), whose first
# line is "destination PATH", then lines "folder PATH" and "file PATH": a second install to
# the same destination adds to what the first made. The record is named by a digest of the
# destination, which keeps its name short however long the path. The folder that holds the records is
# made here, by whoever configures, so that a record that an install as root leaves is a
# file the build's owner can still remove.
set(spanimport_install_records "${PROJECT_BINARY_DIR}/installs")
file(MAKE_DIRECTORY "${spanimport_install_records}")
# The build's own paths reach the install's code in brackets, which take any byte; the
# record is read and written whole, as bytes, so that a path of any letters stays as it is.
install(CODE "
    set(spanimport_installing ${spanimport_installed_files})
    set(spanimport_records [==[${spanimport_install_records}]==])
    set(spanimport_manifest [==[${PROJECT_BINARY_DIR}/install_manifest.txt]==])")
install(CODE [[
    # A relative prefix is taken from the current folder, as CMake installs to it.
    get_filename_component(spanimport_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    get_filename_component(spanimport_destination "$ENV{DESTDIR}${spanimport_prefix}" ABSOLUTE)
    string(SHA256 spanimport_record "${spanimport_destination}")
    set(spanimport_record "${spanimport_records}/${spanimport_record}")
    set(spanimport_lines "destination ${spanimport_destination}
")
    if(EXISTS "${spanimport_record}")
        file(READ "${spanimport_record}" spanimport_lines)
    endif()
    # Each line once: a second install adds only what the first did not make.
    macro(spanimport_record_line line)
        string(FIND "
${spanimport_lines}" "
${line}
" spanimport_found)
        if(spanimport_found EQUAL -1)
            string(APPEND spanimport_lines "${line}
")
        endif()
    endmacro()
    foreach(file IN LISTS spanimport_installing)
        get_filename_component(path "${spanimport_destination}/${file}" DIRECTORY)
        while(NOT EXISTS "${path}")
            spanimport_record_line("folder ${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
        spanimport_record_line("file ${spanimport_destination}/${file}")
    endforeach()
    file(WRITE "${spanimport_record}" "${spanimport_lines}")]])
install(TARGETS spanimport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/spanimport.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completion/spanimport.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME spanimport)
install(CODE "
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder}\"
        TYPE FILE FILES [==[${PROJECT_SOURCE_DIR}/completion/_spanimport]==])")
install(FILES completion/spanimport.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# The documentation for users; the developers' stays in the source tree.
install(FILES doc/user-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES debian/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Last, once every file is installed: the files that the rules copied must be the list's.
# CMake then writes its own install_manifest.txt, which it could not open if an install as
# root had left it: it goes first, as the build's owner may remove it.
install(CODE [[
    # CMake lists the files without DESTDIR.
    set(spanimport_copied)
    foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
        get_filename_component(file "${file}" ABSOLUTE)
        file(RELATIVE_PATH file "${spanimport_prefix}" "${file}")
        list(APPEND spanimport_copied "${file}")
    endforeach()
    list(SORT spanimport_copied)
    list(SORT spanimport_installing)
    if(NOT spanimport_copied STREQUAL spanimport_installing)
        message(FATAL_ERROR "the install copied ${spanimport_copied}, not the files that cmake/install.cmake lists: ${spanimport_installing}")
    endif()
    file(REMOVE "${spanimport_manifest}")]])
