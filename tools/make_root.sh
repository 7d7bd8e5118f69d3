#!/usr/bin/env bash
# Makes a clean Debian root of SUITE (trixie, testing, ...) in FOLDER with Debian's
# mmdebstrap, from the package registry that this machine's apt sources name for its own
# release, and installs there what building and testing this project need: debian/control's
# Build-Depends (apt-get build-dep) and the lists of tools/packages.sh named by LIST...
# (checks, or cross:ARCH,ARCH), and what the checks on the kernels of kernel:ARCH,ARCH need
# (tools/check_on_kernel.sh). With the one LIST tester, it installs autopkgtest alone, so
# that a package tested there gets only what it and its tests declare. A clone of the
# last commit goes to FOLDER/src.
# Usage: tools/make_root.sh SUITE FOLDER [LIST...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
suite=$1 folder=$2
shift 2
uri=$("$root/tools/registry.sh")

# This machine's architecture, and those of the cross lists.
architectures=$(dpkg --print-architecture)
for list in "$@"; do
    if [[ $list == cross:* || $list == kernel:* ]]; then architectures+=",${list#*:}"; fi
done
architectures=$(tr , '\n' <<<"$architectures" | awk 'NF && !seen[$0]++' | paste -sd,)
# A Release file may be past its Valid-Until where a registry serves a release that is
# still in the making (testing); the roots are made for one run of the checks and thrown
# away.
rm -rf "$folder"
mkdir -p "$(dirname "$folder")"
mmdebstrap --variant=apt --include=mount,ca-certificates \
    --aptopt='Acquire::Check-Valid-Until "false"' --architectures="$architectures" \
    "$suite" "$folder" "$uri"
git clone -q "$root" "$folder/src"
lists=("$@")
"$root/tools/in_root.sh" "$folder" env LISTS="${lists[*]}" bash -euc '
    export DEBIAN_FRONTEND=noninteractive
    # The lock timeout lets apt wait for another apt to finish.
    apt=(apt-get -q -y -o Acquire::Check-Valid-Until=false -o DPkg::Lock::Timeout=600)
    "${apt[@]}" update
    cd /src
    if [[ $LISTS == tester ]]; then
        "${apt[@]}" install --no-install-recommends autopkgtest
        exit 0
    fi
    "${apt[@]}" build-dep ./
    packages=()
    for list in $LISTS; do
        case $list in
            checks) read -ra more <<<"$(tools/packages.sh "$list")" ;;
            cross:*)
                architectures=${list#cross:}
                read -ra more <<<"$(tools/packages.sh cross ${architectures//,/ })"
                ;;
            kernel:*)
                more=() architectures=${list#kernel:}
                for architecture in ${architectures//,/ }; do
                    read -ra needed <<<"$(tools/check_on_kernel.sh --packages "$architecture")"
                    more+=("${needed[@]}")
                done
                ;;
        esac
        packages+=("${more[@]}")
    done
    ((${#packages[@]} == 0)) || "${apt[@]}" install --no-install-recommends "${packages[@]}"'
