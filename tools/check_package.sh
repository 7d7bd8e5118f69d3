#!/usr/bin/env bash
# Builds the Debian source and binary packages from a clone of the last commit with
# dpkg-buildpackage, as a distribution does (its flags, the tests run by dh_auto_test),
# once with umask 022 and once with 002; the two must give the same .deb. lintian
# --pedantic then checks the .changes (the source and the binary packages), and Debian's
# hardening-check the packaged program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
architecture=$(dpkg-architecture -qDEB_HOST_ARCH)

for mask in 022 002; do
    mkdir "$scratch/$mask"
    git clone -q "$root" "$scratch/$mask/spanimport"
    echo "== dpkg-buildpackage -us -uc, umask $mask"
    (umask "$mask" && cd "$scratch/$mask/spanimport" && dpkg-buildpackage -us -uc \
        >"$scratch/$mask/build.log" 2>&1) || { tail -50 "$scratch/$mask/build.log"; exit 1; }
done
package=spanimport_${version}_$architecture.deb
if ! cmp "$scratch/022/$package" "$scratch/002/$package"; then
    echo "FAIL the umask changes the package"
    exit 1
fi
echo "same bytes with umask 022 and 002: $(sha256sum <"$scratch/022/$package")"

echo "== lintian --pedantic spanimport_${version}_$architecture.changes"
lintian --pedantic --fail-on error,warning "$scratch/022/spanimport_${version}_$architecture.changes"

echo "== the package's fields and files"
deb=$scratch/022/$package
unpacked=$scratch/unpacked
dpkg-deb -x "$deb" "$unpacked"
failures=0
for field in Package=spanimport Version="$version" Section=utils Architecture="$architecture"; do
    value=$(dpkg-deb -f "$deb" "${field%%=*}")
    [[ $value == "${field#*=}" ]] || { echo "FAIL ${field%%=*} is '$value'"; failures=1; }
done
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || { echo "FAIL no dependency on libc6"; failures=1; }
for file in usr/bin/spanimport usr/share/man/man1/spanimport.1.gz \
    usr/share/bash-completion/completions/spanimport usr/share/zsh/vendor-completions/_spanimport \
    usr/share/fish/vendor_completions.d/spanimport.fish usr/share/doc/spanimport/README.md.gz \
    usr/share/doc/spanimport/copyright usr/share/doc/spanimport/changelog.gz; do
    [[ -f $unpacked/$file ]] || { echo "FAIL $file is not in the package"; failures=1; }
done
if readelf -SW "$unpacked/usr/bin/spanimport" | grep -q '\.symtab'; then
    echo "FAIL the packaged program is not stripped"
    failures=1
fi
output=$("$unpacked/usr/bin/spanimport" -file sample.txt -columnStart 3 -columnEnd 7)
[[ $output == $'sample.txt\n3\n7' ]] || { echo "FAIL the packaged program wrote '$output'"; failures=1; }
((failures == 0)) || exit 1
echo "ok   fields, files, and the packaged program, stripped"

echo "== hardening-check of the packaged program"
# --nocfprotection: the objects are built with -fcf-protection, but the linker keeps the
# control-flow mark only when every object carries it, and Debian 12's C start files
# (Scrt1.o, crti.o, crtn.o) do not.
hardening-check --nocfprotection "$unpacked/usr/bin/spanimport"
