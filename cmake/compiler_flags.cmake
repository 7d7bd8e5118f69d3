# Every compiler and linker flag of the project. Targets take them by linking these.

# Warnings; the presets make them errors where it matters.
add_library(spanimport_warnings INTERFACE)
target_compile_options(spanimport_warnings INTERFACE -Wall -Wextra -Wpedantic)

# Hardening, as distributions build their programs. Fortification needs the optimiser, so
# a Debug build goes without it. Objects are position independent by
# CMAKE_POSITION_INDEPENDENT_CODE; programs are linked so by the function below.
add_library(spanimport_build_flags INTERFACE)
target_compile_options(spanimport_build_flags INTERFACE
    -fstack-protector-strong
    -fstack-clash-protection
    -fcf-protection
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
target_link_options(spanimport_build_flags INTERFACE LINKER:-z,relro LINKER:-z,now)

# Build paths stay out of the objects, so that the same commit builds to the same bytes
# wherever it is checked out.
target_compile_options(spanimport_build_flags INTERFACE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

# Links a program position independent, so that it gets address-space randomisation:
# static-pie when SPANIMPORT_STATIC_LINK is on (no dynamic loader and no shared C++ runtime
# to map at every start), else pie. Set here rather than by CMake's own PIE support, whose
# -pie would come last and undo -static-pie.
function(spanimport_link_position_independent target)
    if(SPANIMPORT_STATIC_LINK)
        target_link_options(${target} PRIVATE -static-pie)
    else()
        target_link_options(${target} PRIVATE -pie)
    endif()
endfunction()
