#!/usr/bin/env bash
# Builds the Debian package of the last commit twice with Debian's reprotest, the second
# time with everything varied that reprotest can vary here: the environment, the build
# path, the kernel's reported version, address-space randomisation, the number of CPUs,
# the time (faketime), file ordering (disorderfs), the domain and host names, the home
# folder, the locale, PATH, the time zone and the umask. Fails unless the .debs are the
# same bytes.
#
# Left out: user_group, which switches to another account through sudo, neither of which
# a build machine is given; the home and environment variations still change who the
# build looks like to the tools. The builds skip the tests (nocheck), which write nothing
# into the package; tools/check_package.sh builds with them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone -q "$root" "$scratch/spanimport"
cd "$scratch"
reprotest --vary=+all,-user_group --min-cpus=2 \
    -c "DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -b" \
    spanimport '../*.deb' >"$scratch/log" 2>&1 || {
    # The reason: diffoscope's report of the differences, or else the end of the log, where
    # the error that stopped a build stands (the lines of reprotest's script left out).
    report=$(sed -n '/^--- /,$p' "$scratch/log" | head -80)
    [[ -n $report ]] || report=$(grep -v '^+' "$scratch/log" | tail -30)
    echo "$report"
    echo "FAIL reprotest: the two builds differ, or one failed"
    exit 1
}
sed -n '/^Reproduction successful/,$p' "$scratch/log"
