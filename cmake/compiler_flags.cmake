# Every compiler and linker flag of the project. Targets take them by linking these.
#
# The builder's own flags come first and win: CXXFLAGS and LDFLAGS (a distribution's, from
# dpkg-buildflags) reach CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, and a hardening flag is
# added here only where they have not already chosen it, and only where the compiler and
# linker accept it, in the form of the target architecture.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

# Warnings; the presets make them errors where it matters.
add_library(spanimport_warnings INTERFACE)
target_compile_options(spanimport_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 warns of an overlap inside <bits/char_traits.h> where std::string's inlined
    # copies meet (GCC bug 105329, a false positive fixed in GCC 13). Which code it shows on
    # depends on the target's inlining: the i386 and s390x dev builds, never the native one
    # (only the native -O3 build of the benchmarks, whose warnings are not errors). So in
    # cross builds it stays visible but does not fail them; native warnings stay errors.
    target_compile_options(spanimport_warnings INTERFACE -Wno-error=restrict)
endif()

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
    endif()
endfunction()

# The same for a linker flag. With a third argument, the name of a variable, it sets that
# variable to whether the program is linked with a flag of the family, the builder's or
# this one.
function(spanimport_harden_link family flag)
    if(spanimport_chosen_link_flags MATCHES "${family}")
        set(applied ON)
    else()
        string(MAKE_C_IDENTIFIER "spanimport_links${flag}" accepted)
        # A linker that does not apply a -z keyword only warns that it ignores it, so the
        # check links with warnings fatal. They go in the flags checked: check_linker_flag
        # sets CMAKE_REQUIRED_LINK_OPTIONS itself, to those flags alone.
        check_linker_flag(CXX "LINKER:--fatal-warnings;${flag}" ${accepted})
        set(applied ${${accepted}})
        if(applied)
            target_link_options(spanimport_build_flags INTERFACE ${flag})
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
endif()

spanimport_harden_link("-z,?relro" LINKER:-z,relro)
spanimport_harden_link("-z,?(now|lazy)" LINKER:-z,now)
# DT_RELR packs the relative relocations, which a position-independent program applies at
# every start: a third fewer instructions for a static-pie's self-relocation. Whether the
# program has it is what this check finds, as tests/program_link_test.sh confirms.
spanimport_harden_link("pack-relative-relocs" LINKER:-z,pack-relative-relocs
    SPANIMPORT_PACKED_RELOCATIONS)

# Build paths stay out of the objects, so that the same commit builds to the same bytes
# wherever it is checked out.
target_compile_options(spanimport_build_flags INTERFACE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

# The program's link, by SPANIMPORT_LINK; every form is position independent, so that the
# program itself gets address-space randomisation, which a static link without pie loses.
#   static-pie      no dynamic loader and nothing shared: the fastest start. Where the C
#                   library ships no start file for it (rcrt1.o), static-runtime instead.
#   static-runtime  the C library shared, the C++ runtime (libstdc++, libgcc) linked in: the
#                   loader maps one library, not three, and binds the C library's symbols only.
#   dynamic         everything shared, as the sanitizers and valgrind want it.
# --gc-sections drops what the program links in from the runtimes' static archives but never
# calls: fewer relocations and, where the C library is shared, fewer of its symbols to bind.
set(spanimport_link_options_static-pie -static-pie LINKER:--gc-sections)
set(spanimport_link_options_static-runtime
    -pie -static-libstdc++ -static-libgcc LINKER:--gc-sections)
set(spanimport_link_options_dynamic -pie)
# Where a form cannot be linked here, the next one is tried.
set(spanimport_next_link_static-pie static-runtime)
set(spanimport_next_link_static-runtime dynamic)
if(NOT DEFINED spanimport_link_options_${SPANIMPORT_LINK})
    message(FATAL_ERROR "SPANIMPORT_LINK is static-pie, static-runtime or dynamic, not '${SPANIMPORT_LINK}'")
endif()
# The checks link a program that uses the C++ runtime, as spanimport does.
while(DEFINED spanimport_next_link_${SPANIMPORT_LINK})
    set(CMAKE_REQUIRED_LINK_OPTIONS ${spanimport_link_options_${SPANIMPORT_LINK}})
    string(MAKE_C_IDENTIFIER "spanimport_links_${SPANIMPORT_LINK}" linked)
    check_cxx_source_compiles("
#include <string>
int main(int argc, char** argv) { return static_cast<int>(std::string(argv[argc - 1]).size()); }"
        ${linked})
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(${linked})
        break()
    endif()
    set(SPANIMPORT_LINK ${spanimport_next_link_${SPANIMPORT_LINK}})
endwhile()
set(spanimport_program_link_options ${spanimport_link_options_${SPANIMPORT_LINK}})
if(SPANIMPORT_PACKED_RELOCATIONS)
    set(relr "with")
else()
    set(relr "without")
endif()
message(STATUS "spanimport is linked as ${SPANIMPORT_LINK}, ${relr} packed relative relocations (DT_RELR)")

# A static link brings the C++ runtime's verbose terminate handler, which prints the type of
# an uncaught exception and, to name it, links the whole symbol demangler: 400 pointers to
# relocate at every start, which would cost the static-pie its lead over a C program. The
# one exception the program can meet is std::bad_alloc, when memory runs out, and it
# catches none; its standard error carries its own texts only. So the handler is plain
# abort, which the verbose one ends in too. The handler is named by its mangled name, so
# configure fails if this runtime does not define that name, rather than the link quietly
# keeping the handler. Not where the C library is shared: the linker cannot always define
# a symbol as one of a shared library (arm's cannot).
set(spanimport_terminate_handler _ZN9__gnu_cxx27__verbose_terminate_handlerEv)
if(SPANIMPORT_LINK STREQUAL "static-pie")
    set(CMAKE_REQUIRED_LINK_OPTIONS ${spanimport_program_link_options})
    check_cxx_source_compiles("
extern \"C\" void ${spanimport_terminate_handler}();
int main() { ${spanimport_terminate_handler}(); }" spanimport_runtime_has_terminate_handler)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(NOT spanimport_runtime_has_terminate_handler)
        message(FATAL_ERROR "The C++ runtime defines no ${spanimport_terminate_handler}, which "
            "cmake/compiler_flags.cmake replaces by abort: find its new name there")
    endif()
    list(APPEND spanimport_program_link_options
        LINKER:--defsym=${spanimport_terminate_handler}=abort)
endif()

# Set here rather than by CMake's own PIE support, whose -pie would come last and undo
# -static-pie.
function(spanimport_link_position_independent target)
    target_link_options(${target} PRIVATE ${spanimport_program_link_options})
endfunction()
