#!/usr/bin/env bash
# Installs the build into a scratch folder, by `cmake --install` to a prefix or by
# unpacking the Debian package that cpack makes, then checks the installed files and
# runs the installed program.
# Usage: install_test.sh BUILD_DIR prefix|deb
set -u
build=$1
mode=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

case $mode in
    prefix)
        cmake --install "$build" --prefix "$scratch/usr" >"$scratch/log" 2>&1 ||
            { cat "$scratch/log"; exit 1; }
        ;;
    deb)
        cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" \
            >"$scratch/log" 2>&1 || { cat "$scratch/log"; exit 1; }
        package=$(ls "$scratch"/package/spanimport_*.deb)
        dpkg-deb -x "$package" "$scratch" || exit 1
        for field in Package:spanimport Section:utils; do
            value=$(dpkg-deb -f "$package" "${field%%:*}")
            [[ $value == "${field#*:}" ]] || fail "${field%%:*} is '$value'"
        done
        version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
        [[ $(dpkg-deb -f "$package" Version) == "$version" && -n $version ]] ||
            fail "Version is '$(dpkg-deb -f "$package" Version)', the project's is '$version'"
        [[ -n $(dpkg-deb -f "$package" Maintainer) ]] || fail "no Maintainer"
        [[ -n $(dpkg-deb -f "$package" Description) ]] || fail "no Description"
        ;;
    *)
        echo "usage: install_test.sh BUILD_DIR prefix|deb"
        exit 2
        ;;
esac

for file in bin/spanimport share/man/man1/spanimport.1 \
    share/bash-completion/completions/spanimport share/doc/spanimport/README.md; do
    [[ -f $scratch/usr/$file ]] || fail "usr/$file is not installed"
done
[[ -x $scratch/usr/bin/spanimport ]] || fail "usr/bin/spanimport is not executable"

output=$("$scratch/usr/bin/spanimport" -file sample.txt -columnStart 3 -columnEnd 7)
[[ $output == $'sample.txt\n3\n7' ]] || fail "the installed program wrote '$output'"
if ((failures == 0)); then echo "ok   installed by $mode and ran"; fi
exit $((failures > 0))
