#!/usr/bin/env bash
# Lints the manual page and checks that it documents every option the program declares,
# as the program's own usage listing names them.
# Usage: man_page_test.sh MANUAL_PAGE PROGRAM
set -u
page=$1
program=$2
failures=0

warnings=$(groff -man -ww -z "$page" 2>&1)
if [[ -n $warnings ]]; then
    echo "FAIL groff -man -ww -z: $warnings"
    failures=$((failures + 1))
fi
if command -v mandoc >/dev/null; then
    if ! warnings=$(mandoc -T lint "$page" 2>&1) || [[ -n $warnings ]]; then
        echo "FAIL mandoc -T lint: $warnings"
        failures=$((failures + 1))
    fi
else
    echo "mandoc is not installed; its lint is skipped"
fi

# shellcheck source=declared_options.sh
source "$(dirname "$0")/declared_options.sh"
mapfile -t declared < <(declared_options "$program")
if ((${#declared[@]} == 0)); then
    echo "FAIL no options found in the usage listing of $program"
    failures=$((failures + 1))
fi
options_section=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page")
for name in "${declared[@]}"; do
    if grep -q "^\.BI* \\\\-$name\\b" <<<"$options_section"; then
        echo "ok   -$name is documented"
    else
        echo "FAIL -$name is not documented under OPTIONS"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
