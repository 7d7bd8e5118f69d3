#!/usr/bin/env bash
# Checks that the Platforms tables of DEVELOPING.md follow tools/architectures and
# tools/check_on_kernel.sh: the first names for each supported Debian release amd64 and the
# architectures whose newest release it is, the second the kernels booted on each. Run
# with the lint (tools/lint.sh), since neither a build nor a test can change the result.
set -u
cd "$(dirname "$0")/.."
# shellcheck source=../tests/shell_test_support.sh
source tests/shell_test_support.sh

releases=$(grep -v '^#' tools/architectures | awk '{ for (i = 2; i <= NF; ++i) print $i }' |
    sort -u)
for release in $releases; do
    expected=$( (echo amd64; tools/packages.sh ci "$release" | tr ' ' '\n') | sort | xargs)
    row=$(grep "^| Debian $release |" DEVELOPING.md | cut -d'|' -f3)
    listed=$(sed 's/([^)]*)//g' <<<"$row" | tr ',' '\n' | xargs -n1 | sort | xargs)
    [[ $listed == "$expected" ]] ||
        fail "DEVELOPING.md lists '$listed' for Debian $release, tools/architectures '$expected'"
done
# The table of the kernels that CI boots names each architecture with the release that
# tools/check_on_kernel.sh boots it on.
for release in $releases; do
    expected=$(tools/check_on_kernel.sh --list "$release" | tr ' ' '\n' | sort | xargs)
    listed=$(awk -F' *[|] *' -v release="$release" '$3 == release && $2 ~ /^[a-z0-9]+$/ { print $2 }' DEVELOPING.md |
        sort | xargs)
    [[ $listed == "$expected" ]] ||
        fail "DEVELOPING.md boots '$listed' on Debian $release, tools/check_on_kernel.sh '$expected'"
done
((failures == 0)) && echo "DEVELOPING.md follows tools/architectures and tools/check_on_kernel.sh"
exit $((failures > 0))
