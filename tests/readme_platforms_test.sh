#!/usr/bin/env bash
# Checks that the README's Platforms table names, for each supported Debian release, the
# architectures that tools/architectures has CI build there: amd64, and those whose newest
# release it is.
# Usage: readme_platforms_test.sh SOURCE_FOLDER
set -u
source_folder=$1
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"

releases=$(grep -v '^#' "$source_folder/tools/architectures" |
    awk '{ for (i = 2; i <= NF; ++i) print $i }' | sort -u)
for release in $releases; do
    expected=$( (echo amd64; "$source_folder/tools/packages.sh" ci "$release" | tr ' ' '\n') |
        sort | xargs)
    row=$(grep "^| Debian $release |" "$source_folder/README.md" | cut -d'|' -f3)
    listed=$(sed 's/([^)]*)//g' <<<"$row" | tr ',' '\n' | xargs -n1 | sort | xargs)
    if [[ $listed == "$expected" ]]; then
        echo "ok   Debian $release: $listed"
    else
        fail "the README lists '$listed' for Debian $release, tools/architectures '$expected'"
    fi
done
exit $((failures > 0))
