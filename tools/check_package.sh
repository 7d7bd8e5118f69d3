#!/usr/bin/env bash
# Builds the Debian source and binary packages as a distribution's build machine does, and
# checks them. The build starts from the source archive of the last commit
# (tools/source_archive.sh), unpacked in an empty folder, and runs dpkg-buildpackage (its
# flags, the test suite in dh_auto_test) as an unprivileged user whose home does not exist,
# with no temporary folder but one beside the source folder and no pseudo-terminals (an
# empty /dev/pts in a mount namespace of its own): every test that the package build runs
# must pass. Then lintian --pedantic checks the .changes (the source and binary packages),
# and the package's fields and files and Debian's hardening-check its program. The packages are left in build/package for the as-installed test, and the
# program in build/package/spanimport for the start-up budget.
# tools/check_reproducible.sh builds the package again, varied.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
architecture=$(dpkg-architecture -qDEB_HOST_ARCH)

rm -rf "$root/build/package"
archive=$("$root/tools/source_archive.sh" "$scratch")
mkdir "$scratch/build" "$scratch/build/tmp"
tar -xzf "$archive" -C "$scratch/build"
chown -R nobody:nogroup "$scratch/build"
source_folder=$scratch/build/$(basename "$archive" .tar.gz)
echo "== dpkg-buildpackage -us -uc, from $(basename "$archive"), as nobody"
if ! unshare --mount sh -c '
    mount -t tmpfs -o ro none /dev/pts
    cd "$1"
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i PATH=/usr/bin:/bin HOME=/nonexistent TMPDIR="$2" \
        dpkg-buildpackage -us -uc' build "$source_folder" "$scratch/build/tmp" \
    >"$scratch/build.log" 2>&1; then
    tail -60 "$scratch/build.log"
    echo "FAIL dpkg-buildpackage; the whole log: $root/build/package/build.log"
    mkdir -p "$root/build/package" && cp "$scratch/build.log" "$root/build/package/"
    exit 1
fi
sed -n '/tests passed, /p; /did not run:/,/^$/p' "$scratch/build.log"

echo "== lintian --pedantic spanimport_${version}_$architecture.changes"
lintian --pedantic --fail-on error,warning "$scratch/build/spanimport_${version}_$architecture.changes"

echo "== the package's fields and files"
deb=$scratch/build/spanimport_${version}_$architecture.deb
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked"
# shellcheck source=../tests/shell_test_support.sh
source "$root/tests/shell_test_support.sh"  # fail, failures, files_under and sorted
for field in Package=spanimport Version="$version" Section=utils Architecture="$architecture"; do
    value=$(dpkg-deb -f "$deb" "${field%%=*}")
    [[ $value == "${field#*=}" ]] || fail "${field%%=*} is '$value'"
done
# The program needs the C library alone (debian/rules, tests/program_link_test.sh).
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends =~ ^libc6( |,|$) && $depends != *libstdc++* && $depends != *libgcc* ]] ||
    fail "Depends is '$depends', not libc6 alone"
# Exactly what an install to /usr puts there (README.md), as Debian packages it: the
# documents compressed, the licence in the copyright file.
files=$(files_under "$unpacked")
expected=(usr/bin/spanimport usr/share/man/man1/spanimport.1.gz
    usr/share/bash-completion/completions/spanimport usr/share/zsh/vendor-completions/_spanimport
    usr/share/fish/vendor_completions.d/spanimport.fish usr/share/doc/spanimport/README.md.gz
    usr/share/doc/spanimport/copyright usr/share/doc/spanimport/changelog.gz)
[[ $files == "$(sorted "${expected[@]}")" ]] || fail "the package holds $files"
program=$unpacked/usr/bin/spanimport
# The Depends must allow no C library that lacks a version the program needs, as the loader
# would refuse the program there. dpkg-shlibdeps dates the symbols that the program imports,
# not a version that it needs without a symbol (GLIBC_ABI_DT_RELR, which a packed table of
# relocations needs), so each need is dated here by libc6's own symbols file.
lowest=$(sed -n 's/^libc6 (>= \([^)]*\)).*/\1/p' <<<"$depends")
symbols=$(dpkg-query --control-path "libc6:$architecture" symbols)
for need in $(readelf -VW "$program" | sed -n 's/^ *0x[0-9a-f]*: *Name: \(GLIBC_[^ ]*\) .*/\1/p'); do
    since=$(awk -v version="$need@$need" '$1 == version { print $2; exit }' "$symbols")
    if [[ -z $since ]]; then
        fail "libc6's symbols file does not date the version $need that the program needs"
    elif ! dpkg --compare-versions "${lowest:-0}" ge "$since"; then
        fail "Depends is '$depends', but the program needs $need, which libc6 has from $since"
    fi
done
readelf -SW "$program" | grep -q '\.symtab' && fail "the packaged program is not stripped"
output=$("$program" -file sample.txt -columnStart 3 -columnEnd 7)
[[ $output == $'sample.txt\n3\n7' ]] || fail "the packaged program wrote '$output'"
((failures == 0)) || exit 1
# Its link and DT_RELR, against what the package build's configure step found, are checked
# by the suite's program_link test, which dh_auto_test ran.
echo "ok   fields, files, and the packaged program, stripped"

echo "== hardening-check of the packaged program"
# Control-flow protection is asked for by -fcf-protection (x86) and -mbranch-protection
# (arm64), but the linker marks the program only when every object it links carries the
# mark, and the C library's start files (Scrt1.o, crti.o, crtn.o) here do not. Each
# version of hardening-check names that check its own way; the others must all pass.
help=$(hardening-check --help 2>&1 || true)
options=()
for option in --nocfprotection --nobranchprotection; do
    grep -q -- "$option" <<<"$help" && options+=("$option")
done
hardening-check "${options[@]}" "$program"

mkdir -p "$root/build/package"
cp "$program" "$root/build/package/spanimport"
cp "$scratch"/build/*.deb "$scratch"/build/*.dsc "$scratch"/build/*.tar.* "$root/build/package/"
echo "the packages are in build/package, the packaged program in build/package/spanimport"
