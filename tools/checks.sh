#!/usr/bin/env bash
# Runs the named checks in order, each after a "== NAME" line and followed by its elapsed
# time; stops at the first that fails. .ci/run runs them on this machine's Debian release
# and, in Debian roots of their own, on the others.
# Usage: tools/checks.sh CHECK...   (tools/checks.sh --list names them all)
set -euo pipefail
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
check_install() {
    cmake --workflow --preset release
    bash tests/install_test.sh build/release
}
check_package() { tools/check_package.sh; }
check_budget() {
    cmake --workflow --preset bench >/dev/null
    python3 bench/compare.py --budget
}
check_reproducible() { tools/check_reproducible.sh; }
check_archive() { tools/check_source_archive.sh; }
check_lint() { tools/lint.sh; }
check_fuzz() {
    cmake --workflow --preset fuzz
    fuzz/run.sh 20
}
check_cross() { cmake --workflow --preset "cross-$1"; }

if [[ ${1:-} == --list ]]; then
    declare -F | sed -n 's/^declare -f check_//p' | sed 's/^cross$/cross-ARCH/'
    exit 0
fi
for name in "$@"; do
    echo "== $name"
    start=$SECONDS
    case $name in
        cross-*) check_cross "${name#cross-}" ;;
        *) "check_$name" ;;
    esac
    echo "== $name: passed in $((SECONDS - start)) s"
done
