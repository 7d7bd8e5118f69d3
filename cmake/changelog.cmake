# The newest entry of debian/changelog, the project's one changelog, which Debian's tools read
# as it stands: the version (spanimport_version) and the release date, as the manual page
# shows it (SPANIMPORT_RELEASE_DATE, YYYY-MM-DD). Included before project(), which takes the
# version.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog changelog_entries
    REGEX "^(spanimport \\(| -- )" LIMIT_COUNT 2)
list(GET changelog_entries 0 newest_entry)
if(NOT newest_entry MATCHES "^spanimport \\(([0-9.]+)\\) ")
    message(FATAL_ERROR "debian/changelog starts with '${newest_entry}', not a version")
endif()
set(spanimport_version ${CMAKE_MATCH_1})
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
