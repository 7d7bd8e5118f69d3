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

installed=$scratch/usr
for file in bin/spanimport share/man/man1/spanimport.1.gz \
    share/bash-completion/completions/spanimport share/zsh/vendor-completions/_spanimport \
    share/fish/vendor_completions.d/spanimport.fish share/doc/spanimport/README.md \
    share/doc/spanimport/copyright share/doc/spanimport/changelog.gz; do
    [[ -f $installed/$file ]] || fail "usr/$file is not installed"
done
[[ -x $installed/bin/spanimport ]] || fail "usr/bin/spanimport is not executable"
gzip -t "$installed/share/man/man1/spanimport.1.gz" || fail "the manual page is not gzip"

output=$("$installed/bin/spanimport" -file sample.txt -columnStart 3 -columnEnd 7)
[[ $output == $'sample.txt\n3\n7' ]] || fail "the installed program wrote '$output'"

# The installed completions, in the shells that are installed here.
here=$(dirname "$0")
bash "$here/completion_test.sh" "$installed/share/bash-completion/completions/spanimport" \
    "$installed/bin/spanimport" >/dev/null || fail "the installed bash completion"
for shell in zsh fish; do
    completion=$installed/share/fish/vendor_completions.d/spanimport.fish
    [[ $shell == zsh ]] && completion=$installed/share/zsh/vendor-completions/_spanimport
    bash "$here/shell_completion_test.sh" "$shell" "$completion" "$installed/bin/spanimport"
    case $? in
        0 | 77) ;;
        *) fail "the installed $shell completion" ;;
    esac
done
if ((failures == 0)); then echo "ok   installed by $mode and ran"; fi
exit $((failures > 0))
