#!/usr/bin/env bash
# Checks formatting and runs clang-tidy over every source; exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp')
clang-format --dry-run -Werror "${sources[@]}"
cmake --preset clang >/dev/null
run-clang-tidy -quiet -p build/clang "$(pwd)/(src|tests|fuzz|bench)/" >build/clang-tidy.log 2>&1 || {
    # The findings, or else how clang-tidy itself ended.
    grep -E 'warning:|error:' build/clang-tidy.log | sort -u
    grep -E 'terminated by signal|error while|Traceback' build/clang-tidy.log | sort -u
    echo "FAIL clang-tidy; the whole log: build/clang-tidy.log"
    exit 1
}
echo "clang-format and clang-tidy: clean"
