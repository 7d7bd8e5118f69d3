# The compiler and linker flags of the program and of every build of it: the warnings, the
# hardening, the link and what keeps the run on the C library alone. Targets take them by
# linking these; a preset or a folder's CMakeLists.txt adds only what its build is for.
#
# The builder's own flags come first and win: CXXFLAGS and LDFLAGS (a distribution's, from
# dpkg-buildflags) reach CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, and a hardening flag is
# added here only where they have not already chosen it, and only where the compiler and
# linker accept it, in the form of the target architecture.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
# A check that finds a flag missing is an answer, not an error: the configure step says once
# what it added (below) instead of a line per check.
set(CMAKE_REQUIRED_QUIET ON)

# Warnings; the presets make them errors where it matters.
add_library(spanimport_warnings INTERFACE)
target_compile_options(spanimport_warnings INTERFACE -Wall -Wextra -Wpedantic)

# The program's own code runs on the C library alone: it throws and catches nothing and asks
# no type of its name, so that nothing of the C++ runtime is linked in or loaded. Its tests,
# fuzzers and benchmarks, which link it, keep the whole language.
#
# No function of it has a frame of a page or more, the smallest page there is: its texts are
# gathered in a static buffer, so that the program runs under any stack limit that other
# programs run under, and no function needs stack-clash probes. The build fails otherwise.
add_library(spanimport_runtime_free INTERFACE)
target_compile_options(spanimport_runtime_free INTERFACE -fno-exceptions -fno-rtti
    $<$<CXX_COMPILER_ID:GNU>:-Werror=frame-larger-than=4095>
    $<$<CXX_COMPILER_ID:Clang>:-Wframe-larger-than=4095 -Werror=frame-larger-than>)

add_library(spanimport_build_flags INTERFACE)
set(spanimport_chosen_compile_flags "${CMAKE_CXX_FLAGS}")
set(spanimport_chosen_link_flags "${CMAKE_EXE_LINKER_FLAGS}")

# Adds flag, under the name of its family (a regular expression matched against the
# builder's flags), where the builder chose none of that family and the compiler takes it.
function(spanimport_harden_compile family flag)
    if(spanimport_chosen_compile_flags MATCHES "${family}")
        return()
    endif()
    string(MAKE_C_IDENTIFIER "spanimport_accepts${flag}" accepted)
    check_cxx_compiler_flag("${flag}" ${accepted})
    if(${accepted})
        target_compile_options(spanimport_build_flags INTERFACE ${flag})
        set_property(GLOBAL APPEND PROPERTY spanimport_added_flags ${flag})
    endif()
endfunction()

# A -z KEYWORD of the linker in every spelling the compiler driver passes on: -z KEYWORD,
# -zKEYWORD, -Wl,-z,KEYWORD, -Wl,-zKEYWORD, -Wl,-z -Wl,KEYWORD, -Xlinker -z -Xlinker KEYWORD.
function(spanimport_linker_keyword variable keywords)
    set(${variable} "-z(,| +| +-Wl,| +-Xlinker +)?(${keywords})([, ]|$)" PARENT_SCOPE)
endfunction()

# The same for a linker flag, whose family takes in its "no" form too, so that a builder's
# -z norelro stands. With a third and a fourth argument, a variable and a regular expression
# for the flag's own form, it sets the variable to whether the program is linked with the
# flag: the builder's choice, or this flag where the linker applies it.
function(spanimport_harden_link family flag)
    if(spanimport_chosen_link_flags MATCHES "${family}")
        set(applied OFF)
        if(ARGC GREATER 3 AND spanimport_chosen_link_flags MATCHES "${ARGV3}")
            set(applied ON)
        endif()
    else()
        string(MAKE_C_IDENTIFIER "spanimport_links${flag}" accepted)
        # A linker that does not apply a -z keyword only warns that it ignores it, so the
        # check links with warnings fatal. They go in the flags checked: check_linker_flag
        # sets CMAKE_REQUIRED_LINK_OPTIONS itself, to those flags alone.
        check_linker_flag(CXX "LINKER:--fatal-warnings;${flag}" ${accepted})
        set(applied ${${accepted}})
        if(applied)
            target_link_options(spanimport_build_flags INTERFACE ${flag})
            set_property(GLOBAL APPEND PROPERTY spanimport_added_flags ${flag})
        endif()
    endif()
    if(ARGC GREATER 2)
        if(applied)
            set(${ARGV2} ON PARENT_SCOPE)
        else()
            set(${ARGV2} OFF PARENT_SCOPE)
        endif()
    endif()
endfunction()

spanimport_harden_compile("-f(no-)?stack-protector" -fstack-protector-strong)
spanimport_harden_compile("-f(no-)?stack-clash-protection" -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    spanimport_harden_compile("-fcf-protection" -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    spanimport_harden_compile("-mbranch-protection" -mbranch-protection=standard)
endif()

# Fortification needs the optimiser, so a Debug build goes without it; and it is left alone
# where the flags or the compiler itself (as some distributions configure it) define it.
check_cxx_source_compiles("
#ifndef _FORTIFY_SOURCE
#error not fortified
#endif
int main() {}" spanimport_compiler_fortifies)
if(NOT spanimport_compiler_fortifies AND NOT spanimport_chosen_compile_flags MATCHES "_FORTIFY_SOURCE")
    target_compile_definitions(spanimport_build_flags INTERFACE
        $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    set_property(GLOBAL APPEND PROPERTY spanimport_added_flags "-D_FORTIFY_SOURCE=2 (not in Debug)")
endif()

spanimport_linker_keyword(relro_family "relro|norelro")
spanimport_linker_keyword(binding_family "now|lazy")
spanimport_linker_keyword(packing_family "pack-relative-relocs|nopack-relative-relocs")
spanimport_linker_keyword(packing "pack-relative-relocs")
spanimport_harden_link("${relro_family}" LINKER:-z,relro)
spanimport_harden_link("${binding_family}" LINKER:-z,now)

# Build paths stay out of the objects, so that the same commit builds to the same bytes
# wherever it is checked out.
target_compile_options(spanimport_build_flags INTERFACE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

# The program's link, by SPANIMPORT_LINK; both forms are position independent, so that the
# program itself gets address-space randomisation, which a static link without pie loses.
#   static-pie  no dynamic loader and nothing shared: the fastest start. Where the C library
#               ships no start file for it (rcrt1.o), dynamic instead.
#   dynamic     the C library shared, as a distribution builds a C program; the program
#               needs nothing else of the system. The compiler's helper routines (64-bit
#               division on 32-bit arm) come from libgcc's static archive, as they do for a
#               C program, where the C++ driver would take them from libgcc_s.
# --gc-sections drops what the program links in from the C library's static archive but
# never calls.
set(spanimport_link_options_static-pie -static-pie LINKER:--gc-sections)
set(spanimport_link_options_dynamic
    -pie -static-libgcc LINKER:--gc-sections LINKER:--as-needed)
if(NOT DEFINED spanimport_link_options_${SPANIMPORT_LINK})
    message(FATAL_ERROR "SPANIMPORT_LINK is static-pie or dynamic, not '${SPANIMPORT_LINK}'")
endif()
if(SPANIMPORT_LINK STREQUAL "static-pie")
    set(CMAKE_REQUIRED_LINK_OPTIONS ${spanimport_link_options_static-pie})
    check_cxx_source_compiles("int main() {}" spanimport_links_static_pie)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(NOT spanimport_links_static_pie)
        set(SPANIMPORT_LINK dynamic)
    endif()
endif()
set(spanimport_program_link_options ${spanimport_link_options_${SPANIMPORT_LINK}})

# DT_RELR packs the relative relocations that a position-independent program applies at
# every start. A static-pie applies its own, and packed they cost it less (the budget
# measures it). A dynamic program's few are the loader's, which for a packed table also
# checks the C library's version GLIBC_ABI_DT_RELR, so that it costs more than it saves and
# needs a newer C library; so the project asks for it in the static-pie alone. A builder's
# choice stands in either. Whether the program has it is what this finds, as
# tests/program_link_test.sh confirms.
if(SPANIMPORT_LINK STREQUAL "static-pie" OR spanimport_chosen_link_flags MATCHES "${packing_family}")
    spanimport_harden_link("${packing_family}" LINKER:-z,pack-relative-relocs
        SPANIMPORT_PACKED_RELOCATIONS "${packing}")
else()
    set(SPANIMPORT_PACKED_RELOCATIONS OFF)
endif()
if(SPANIMPORT_PACKED_RELOCATIONS)
    set(relr "with")
else()
    set(relr "without")
endif()
get_property(added GLOBAL PROPERTY spanimport_added_flags)
list(JOIN added " " added)
string(REPLACE "LINKER:" "-Wl," added "${added}")
message(STATUS "spanimport adds to the builder's flags: ${added}")
message(STATUS "spanimport is linked as ${SPANIMPORT_LINK}, ${relr} packed relative relocations (DT_RELR)")

# Set here rather than by CMake's own PIE support, whose -pie would come last and undo
# -static-pie.
function(spanimport_link_position_independent target)
    target_link_options(${target} PRIVATE ${spanimport_program_link_options})
endfunction()
