# Cross-compiles for another Debian architecture with Debian's own cross compiler,
# g++-TRIPLET, and runs the tests under user-mode qemu. The one parameter is the Debian
# architecture, as the cross preset takes it from the environment:
# SPANIMPORT_CROSS_ARCH=arm64 cmake --workflow --preset cross. Debian's
# dpkg-architecture gives its GNU triplet and multiarch folder; the architecture's
# GoogleTest comes from multiarch (libgtest-dev:ARCH).
if(NOT SPANIMPORT_CROSS_ARCH)
    message(FATAL_ERROR "cross.cmake needs SPANIMPORT_CROSS_ARCH, a Debian architecture such as arm64")
endif()
# The checks that CMake compiles read this file again, and need the architecture too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPANIMPORT_CROSS_ARCH)

function(spanimport_debian_architecture variable result)
    execute_process(COMMAND dpkg-architecture -a${SPANIMPORT_CROSS_ARCH} -q${variable}
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
        RESULT_VARIABLE failed)
    if(failed OR NOT value)
        message(FATAL_ERROR "dpkg-architecture knows no architecture ${SPANIMPORT_CROSS_ARCH}")
    endif()
    set(${result} ${value} PARENT_SCOPE)
endfunction()
spanimport_debian_architecture(DEB_HOST_GNU_TYPE triplet)
spanimport_debian_architecture(DEB_HOST_GNU_CPU processor)
spanimport_debian_architecture(DEB_HOST_MULTIARCH multiarch)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})

# Programs from this machine; headers, libraries and packages of the target only.
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# With SPANIMPORT_CROSS_ON_TARGET, the tests are for a machine of the architecture itself
# (tools/check_on_kernel.sh boots one): no emulator runs them here, and ctest lists each
# test program's cases where it runs them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPANIMPORT_CROSS_ON_TARGET)
if(SPANIMPORT_CROSS_ON_TARGET)
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
    return()
endif()

# qemu names a few processors its own way. -L makes it take the architecture's dynamic
# loader and libraries from the cross compiler's folder. Not on 32-bit x86: there a child
# forked by a C++ test spins for ever under qemu -L, so the loader and libraries are this
# machine's 32-bit ones (libc6-i386, lib32stdc++6), which the kernel would use too.
set(qemu_names i686=i386 powerpc64le=ppc64le)
set(qemu ${processor})
foreach(pair IN LISTS qemu_names)
    if(pair MATCHES "^${processor}=(.*)$")
        set(qemu ${CMAKE_MATCH_1})
    endif()
endforeach()
# Debian 12 has the static qemu in qemu-user-static; Debian 13's qemu-user is static itself.
find_program(spanimport_qemu NAMES qemu-${qemu}-static qemu-${qemu} NO_CMAKE_FIND_ROOT_PATH)
if(NOT spanimport_qemu)
    message(FATAL_ERROR "no qemu-${qemu}-static or qemu-${qemu}: install the cross packages of ${SPANIMPORT_CROSS_ARCH}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${spanimport_qemu})
if(NOT processor STREQUAL "i686")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L /usr/${triplet})
endif()
