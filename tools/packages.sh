#!/usr/bin/env bash
# Prints the Debian packages that the checks need beyond what building and testing need,
# which are debian/control's Build-Depends (installed by `apt-get build-dep ./`). Each list
# is valid on every supported Debian release.
#   tools/packages.sh checks         every check that .ci/run makes on one release
#   tools/packages.sh cross ARCH...  the cross builds for those Debian architectures, once
#                                    each is known to dpkg (dpkg --add-architecture ARCH)
#   tools/packages.sh ci RELEASE     the architectures that CI builds on RELEASE (12 or 13)
#                                    by tools/architectures: those it is the newest of
set -euo pipefail
case ${1:-} in
    checks)
        echo clang clang-format clang-tidy libclang-rt-dev libbenchmark-dev valgrind \
            git python3 file lintian devscripts reprotest faketime disorderfs locales-all \
            diffoscope-minimal mmdebstrap
        ;;
    cross)
        shift
        # Debian 12's static qemu is qemu-user-static; Debian 13's qemu-user is static.
        packages=(qemu-user)
        [[ $(. /etc/os-release && echo "$VERSION_ID") == 12 ]] && packages=(qemu-user-static)
        for architecture in "$@"; do
            triplet=$(dpkg-architecture -a"$architecture" -qDEB_HOST_GNU_TYPE 2>/dev/null)
            packages+=("g++-$triplet" "libgtest-dev:$architecture")
            # The 32-bit x86 tests run on this machine's own 32-bit runtime (cmake/cross.cmake).
            [[ $architecture == i386 ]] && packages+=(libc6-i386 lib32stdc++6 lib32gcc-s1)
        done
        echo "${packages[@]}"
        ;;
    ci)
        release=${2:?which release}
        grep -v '^#' "$(dirname "$0")/architectures" |
            awk -v release="$release" '$1 != "amd64" && $NF == release { print $1 }' | xargs
        ;;
    *)
        echo "usage: tools/packages.sh checks | cross ARCH... | ci RELEASE" >&2
        exit 2
        ;;
esac
