# What is installed, and where: the program, its manual page, the completions for bash, zsh
# and fish, and the documentation.

# The project's changelog is debian/changelog, which Debian's tools read as it stands. Its
# newest entry must be the version being built, and gives the manual page its date.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog changelog_entries
    REGEX "^(${PROJECT_NAME} \\(| -- )")
list(GET changelog_entries 0 newest_entry)
if(NOT newest_entry MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "debian/changelog starts with '${newest_entry}', not version ${PROJECT_VERSION}")
endif()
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
# What each install wrote, kept by prefix in the build tree, installs/PREFIX/, so that
# tools/uninstall.sh removes what was installed under the prefix it is given and no more:
# the folders that the install makes, found before any file is installed (folders.txt), and
# the files (files.txt, written once all are installed). CMake's own install_manifest.txt
# holds only the last install's. The install script runs under CMake's oldest policies: no
# IN_LIST.
set(spanimport_install_record "${PROJECT_BINARY_DIR}/installs\${CMAKE_INSTALL_PREFIX}")
set(spanimport_install_folders ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d ${CMAKE_INSTALL_DOCDIR})
install(CODE "
    set(made)
    foreach(folder ${spanimport_install_folders} ${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder})
        set(path \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
        while(NOT EXISTS \"\$ENV{DESTDIR}\${path}\")
            list(FIND made \"\${path}\" seen)
            if(NOT seen EQUAL -1)
                break()
            endif()
            list(APPEND made \"\${path}\")
            get_filename_component(path \"\${path}\" DIRECTORY)
        endwhile()
    endforeach()
    list(JOIN made \"\\n\" made)
    file(WRITE \"${spanimport_install_record}/folders.txt\" \"\${made}\")")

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
# Last, once every file is installed.
install(CODE "
    list(JOIN CMAKE_INSTALL_MANIFEST_FILES \"\\n\" installed)
    file(WRITE \"${spanimport_install_record}/files.txt\" \"\${installed}\")")
