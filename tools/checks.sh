#!/usr/bin/env bash
# Runs the named checks in order. Each prints one line when it passes, with its time, and
# the budget its figures below it; one that fails prints its output too (without the lines
# of the tests that passed) and the others still run. The last lines sum up every check and
# its time; the status is 1 when any failed. The whole output of each is kept in
# build/checks/NAME.log. .ci/run runs them on this machine's Debian release and, in Debian
# roots of their own, on the others.
# Usage: tools/checks.sh CHECK...   (tools/checks.sh --list names them all)
set -uo pipefail
cd "$(dirname "$0")/.."

# Each check: its name, then the commands that make it.
check_quickstart() {
    cmake --workflow --preset release
    build/release/spanimport -file sample.txt -columnStart 3 -columnEnd 7
    cmake --workflow --preset dev
}
check_clang() { cmake --workflow --preset clang; }
check_sanitize() { cmake --workflow --preset sanitize; }
check_memcheck() { cmake --workflow --preset memcheck; }
check_package() { tools/check_package.sh; }
# The README's plain CMake build, which must print no warning, and its tests; then the
# package built in that tree, whose build folders stay out of the source package, and
# lintian. The package's tests ran in the package check, so they are not run again here
# (nocheck), where the README's command runs them.
check_tree-package() {
    cmake -S . -B build/plain
    cmake --build build/plain | tee build/checks/plain-build.log
    if grep -i 'warning' build/checks/plain-build.log; then
        echo "the plain build warns"
        return 1
    fi
    ctest --test-dir build/plain
    DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc
    if tar -tf ../spanimport_"$(dpkg-parsechangelog -S Version)".tar.* | grep '^[^/]*/build/'; then
        echo "the source package holds build output"
        return 1
    fi
    lintian --pedantic --fail-on error,warning \
        "../spanimport_$(dpkg-parsechangelog -S Version)_$(dpkg --print-architecture).changes"
}
# The packages that the package check built, tested by the source's debian/tests as Debian
# tests them: installed in a clean root of this release that holds nothing but autopkgtest,
# so that a dependency the package does not declare is missing there, and this machine's
# packages stay as they were.
check_autopkgtest() {
    local root=build/autopkgtest-root
    tools/make_root.sh "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$root" tester
    mkdir -p "$root/srv/package"
    cp build/package/spanimport_* "$root/srv/package/"
    tools/in_root.sh "$root" bash -c \
        'autopkgtest /srv/package/spanimport_*.deb /srv/package/spanimport_*.dsc -- null'
    rm -rf "$root"
}
check_budget() {
    cmake --workflow --preset bench
    python3 bench/compare.py --budget
}
check_reproducible() { tools/check_reproducible.sh; }
check_archive() { tools/check_source_archive.sh; }
check_lint() { tools/lint.sh; }
check_fuzz() {
    cmake --workflow --preset fuzz
    fuzz/run.sh 20
}
check_kernel() { tools/check_on_kernel.sh "$1"; }
check_cross() { SPANIMPORT_CROSS_ARCH=$1 cmake --workflow --preset cross; }

if [[ ${1:-} == --list ]]; then
    declare -F | sed -n 's/^declare -f check_//p' | sed 's/^cross$/cross-ARCH/; s/^kernel$/kernel-ARCH/'
    exit 0
fi
mkdir -p build/checks
summary=()
status=0
for name in "$@"; do
    log=build/checks/$name.log
    start=$SECONDS
    case $name in
        cross-*) (set -e; check_cross "${name#cross-}") >"$log" 2>&1 ;;
        kernel-*) (set -e; check_kernel "${name#kernel-}") >"$log" 2>&1 ;;
        *) (set -e; "check_$name") >"$log" 2>&1 ;;
    esac
    result=$?
    elapsed=$((SECONDS - start))
    if ((result == 0)); then
        # ctest's count, where the check ran the test suite; a machine's line and counts, below
        # which its log says why each test that skipped did.
        tests=$(grep -E '^[0-9]+% tests passed' "$log" | tail -1)
        [[ $name == kernel-* ]] && tests=$(head -1 "$log")
        echo "ok   $name ($elapsed s)${tests:+: $tests}"
        # The budget's figures, the wall times among them, are reported whenever it runs.
        [[ $name == budget ]] && sed -n '/^machine: /,$p' "$log" |
            sed 's/^/    /'
        summary+=("ok   $(printf '%-14s %5d s' "$name" "$elapsed")")
    else
        echo "FAIL $name ($elapsed s), its output less the tests that passed:"
        grep -Ev '^ *Start +[0-9]+:|Test +#[0-9]+: .* Passed ' "$log" | sed 's/^/    /'
        echo "FAIL $name ($elapsed s); the whole output: $log"
        summary+=("FAIL $(printf '%-14s %5d s' "$name" "$elapsed")")
        status=1
    fi
done
echo "-- summary"
printf '%s\n' "${summary[@]}"
exit "$status"
