#!/usr/bin/env bash
# Lints the manual page and checks it against the program: every option the usage listing
# names is documented, the usage listing in EXAMPLES is the program's own, and the recipe
# in EXAMPLES reads the settings back exactly.
# Usage: man_page_test.sh MANUAL_PAGE PROGRAM...
set -u
page=$1
program=("${@:2}")
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"

warnings=$(groff -man -ww -z "$page" 2>&1)
[[ -z $warnings ]] || fail "groff -man -ww -z: $warnings"
if command -v mandoc >/dev/null; then
    if ! warnings=$(mandoc -T lint "$page" 2>&1) || [[ -n $warnings ]]; then
        fail "mandoc -T lint: $warnings"
    fi
else
    missing mandoc "its lint"
fi
# Escapes such as \Uhhhhhhhh must not be broken across lines at any width.
for width in 60 80 100; do
    if groff -man -Tutf8 -rLL=${width}n "$page" 2>/dev/null | sed 's/.\x08//g' |
        grep -q '\\[uUx][0-9a-fh]*‐$'; then
        fail "an escape is hyphenated at $width columns"
    fi
done

mapfile -t declared < <(declared_options "${program[@]}")
((${#declared[@]} > 0)) || fail "no options found in the usage listing of ${program[*]}"
options_section=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page")
for name in "${declared[@]}"; do
    if grep -q "^\.BI* \\\\-$name\\b" <<<"$options_section"; then
        echo "ok   -$name is documented"
    else
        fail "-$name is not documented under OPTIONS"
    fi
done

# The text of an example as a reader sees it: roff's escapes for a hyphen, a tab and a
# backslash undone.
example_after() {
    sed -n "/$1/,/^\\.EE/p" "$page" | sed '1,/^\.EX/d; /^\.EE/d' |
        sed 's/\\-/-/g; s/\\t/\t/g; s/\\e/\\/g'
}

listing=$(example_after '^A value that is not a number' | sed -n '/^Usage of /,/^\$ /p' | sed '$d')
expected=$("${program[@]}" -h 2>&1 | sed '1s/.*/Usage of spanimport:/')
if [[ $listing == "$expected" ]]; then
    echo "ok   the usage listing in EXAMPLES is the program's"
else
    fail "the usage listing in EXAMPLES differs from the program's: $(diff <(echo "$listing") <(echo "$expected"))"
fi

# The recipe, run on a name with blanks at both ends, which a plain read would trim.
recipe=$(example_after '^Read the settings into shell variables')
spanimport() { "${program[@]}" "$@"; }
read_back=$(set -- -file "  spaced name.csv  " -columnStart 3 -columnEnd 7
    eval "$recipe" && printf '[%s] [%s] [%s]' "$file" "$start" "$end")
if [[ $read_back == "[  spaced name.csv  ] [3] [7]" ]]; then
    echo "ok   the recipe in EXAMPLES reads the settings back exactly"
else
    fail "the recipe in EXAMPLES read back $read_back"
fi
exit $((failures > 0))
