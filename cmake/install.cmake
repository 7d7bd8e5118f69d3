# What is installed, and where: the program, its manual page, the completions for bash, zsh
# and fish, and the documentation.

# The newest entry of debian/changelog, whose version the project's is, gives the manual page
# its date.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog changelog_entries
    REGEX "^(${PROJECT_NAME} \\(| -- )")
list(GET changelog_entries 1 newest_signature)
if(NOT newest_signature MATCHES ", ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog: no date in '${newest_signature}'")
endif()
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND month_names ${CMAKE_MATCH_2} month_index)
math(EXPR month "${month_index} + 1")
if(month LESS 10)
    set(month "0${month}")
endif()
set(SPANIMPORT_RELEASE_DATE "${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1}")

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
# What each install wrote, kept in the build tree so that tools/uninstall.sh removes what
# was installed under the destination it is given and no more: the folders that the install
# made, found before any file is installed, and the files. One file per destination (the
# absolute prefix, behind DESTDIR), named by it with "%" and "/" escaped, lines "folder PATH"
# and "file PATH": a second install to the same destination adds to what the first made.
# The folder that holds them is made here, by whoever configures, so that a record that an
# install as root leaves is a file the build's owner can still remove. The install script
# runs under CMake's oldest policies: no IN_LIST.
set(spanimport_install_records "${PROJECT_BINARY_DIR}/installs")
file(MAKE_DIRECTORY "${spanimport_install_records}")
set(spanimport_install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d ${CMAKE_INSTALL_DOCDIR})
install(CODE "
    # A relative prefix is taken from the current folder, as CMake installs to it.
    get_filename_component(spanimport_prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    get_filename_component(spanimport_destination \"\$ENV{DESTDIR}\${spanimport_prefix}\" ABSOLUTE)
    string(REPLACE % %25 spanimport_record \"\${spanimport_destination}\")
    string(REPLACE / %2F spanimport_record \"\${spanimport_record}\")
    set(spanimport_record \"${spanimport_install_records}/\${spanimport_record}\")
    set(spanimport_recorded)
    if(EXISTS \"\${spanimport_record}\")
        file(STRINGS \"\${spanimport_record}\" spanimport_recorded)
    endif()
    foreach(folder ${spanimport_install_folders} ${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder})
        set(path \"\${spanimport_destination}/\${folder}\")
        while(NOT EXISTS \"\${path}\")
            list(APPEND spanimport_recorded \"folder \${path}\")
            get_filename_component(path \"\${path}\" DIRECTORY)
        endwhile()
    endforeach()")
install(TARGETS spanimport RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/spanimport.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The completions for bash, zsh and fish, in that order.
set(spanimport_completion_files
    completion/spanimport.bash completion/_spanimport completion/spanimport.fish)
install(FILES completion/spanimport.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    RENAME spanimport)
install(CODE "
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder}\"
        TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/completion/_spanimport\")")
install(FILES completion/spanimport.fish
    DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# The documentation for users; the developers' stays in the source tree.
install(FILES doc/user-guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES debian/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Last, once every file is installed. CMake then writes its own install_manifest.txt, which
# it could not open if an install as root had left it: it goes first, as the build's owner
# may remove it.
install(CODE "
    # CMake lists the files without DESTDIR.
    foreach(file \${CMAKE_INSTALL_MANIFEST_FILES})
        get_filename_component(file \"\$ENV{DESTDIR}\${file}\" ABSOLUTE)
        list(APPEND spanimport_recorded \"file \${file}\")
    endforeach()
    list(REMOVE_DUPLICATES spanimport_recorded)
    list(JOIN spanimport_recorded \"\\n\" spanimport_recorded)
    file(REMOVE \"\${spanimport_record}\" \"${PROJECT_BINARY_DIR}/install_manifest.txt\")
    file(WRITE \"\${spanimport_record}\" \"\${spanimport_recorded}\\n\")")
