#!/usr/bin/env bash
# Checks that the Platforms table of DEVELOPING.md follows tools/architectures: it names for
# each supported Debian release amd64 and the architectures whose newest release it is. Run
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
((failures == 0)) && echo "DEVELOPING.md follows tools/architectures"
exit $((failures > 0))
