# The time stamped into what the build makes (the Debian package's files): the builder's
# SOURCE_DATE_EPOCH, else the time of the last commit, else the time CHANGELOG.md bears,
# which a source archive keeps. Never the time of the build.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(SPANIMPORT_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    execute_process(
        COMMAND git -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
        OUTPUT_VARIABLE SPANIMPORT_SOURCE_DATE_EPOCH
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET
        RESULT_VARIABLE git_failed)
    if(git_failed OR NOT SPANIMPORT_SOURCE_DATE_EPOCH)
        file(TIMESTAMP "${PROJECT_SOURCE_DIR}/CHANGELOG.md" SPANIMPORT_SOURCE_DATE_EPOCH "%s" UTC)
    endif()
endif()
