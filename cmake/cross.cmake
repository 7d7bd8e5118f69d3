# Cross-compiles for another Debian architecture with Debian's own cross compiler,
# g++-TRIPLET, and runs the tests under user-mode qemu. The one parameter is the GNU
# triplet, as the cross presets set it: cmake -DSPANIMPORT_CROSS_TRIPLET=aarch64-linux-gnu.
# The architecture's GoogleTest comes from multiarch (libgtest-dev:ARCH).
if(NOT SPANIMPORT_CROSS_TRIPLET)
    message(FATAL_ERROR "cross.cmake needs SPANIMPORT_CROSS_TRIPLET, such as aarch64-linux-gnu")
endif()
# The checks that CMake compiles read this file again, and need the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SPANIMPORT_CROSS_TRIPLET)

string(REGEX MATCH "^[^-]+" processor "${SPANIMPORT_CROSS_TRIPLET}")
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_CXX_COMPILER ${SPANIMPORT_CROSS_TRIPLET}-g++)

# Debian's multiarch folder is named by the triplet, except on 32-bit x86.
set(CMAKE_LIBRARY_ARCHITECTURE ${SPANIMPORT_CROSS_TRIPLET})
if(processor STREQUAL "i686")
    set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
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
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemu}-static)
if(NOT processor STREQUAL "i686")
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -L /usr/${SPANIMPORT_CROSS_TRIPLET})
endif()

# Programs from this machine; headers, libraries and packages of the target only.
set(CMAKE_FIND_ROOT_PATH /usr/${SPANIMPORT_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
