#!/usr/bin/env bash
# Lints the manual page and checks it against the program: its last sections, every option
# the usage listing names is documented, and the recipe in EXAMPLES reads the settings back
# exactly in sh.
# Usage: man_page_test.sh MANUAL_PAGE PROGRAM...   (MANUAL_PAGE may be gzipped)
set -u
program=("${@:2}")
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"
open_document "$1"
page=$document

warnings=$(groff -man -ww -z "$page" 2>&1)
[[ -z $warnings ]] || fail "groff -man -ww -z: $warnings"
if command -v mandoc >/dev/null; then
    if ! warnings=$(mandoc -T lint "$page" 2>&1) || [[ -n $warnings ]]; then
        fail "mandoc -T lint: $warnings"
    fi
else
    missing mandoc "its lint"
fi
# The sections in the order of man-pages(7) that a reader looks for: COPYRIGHT next to
# last, and SEE ALSO last.
last_two=$(sed -n 's/^\.SH //p' "$page" | tail -2 | xargs)
[[ $last_two == "COPYRIGHT SEE ALSO" ]] || fail "the last two sections are $last_two, not COPYRIGHT and SEE ALSO"
# Escapes such as \Uhhhhhhhh must not be broken across lines at any width.
for width in 60 80 100; do
    if groff -man -Tutf8 -P-c -rLL=${width}n "$page" 2>/dev/null | sed 's/.\x08//g' |
        grep -q '\\[uUx][0-9a-fh]*‐$'; then
        fail "an escape is hyphenated at $width columns"
    fi
done

listed=$(declared_options "${program[@]}") || fail "the usage listing of ${program[*]}"
mapfile -t declared <<<"$listed"
[[ -n $listed ]] || fail "no options found in the usage listing of ${program[*]}"
options_section=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page")
for name in "${declared[@]}"; do
    if grep -q "^\.BI* \\\\-$name\\b" <<<"$options_section"; then
        echo "ok   -$name is documented"
    else
        fail "-$name is not documented under OPTIONS"
    fi
done

# Each option's paragraph states the default that the program reports.
defaults=$(reported_defaults "${program[@]}") || fail "the defaults that the program reports"
while IFS=$'\t' read -r name value; do
    stated=$(sed -n "/^\.BI \\\\-$name /,/^\.TP/p" <<<"$options_section" |
        sed -n 's/^The default is \(.*\)\.$/\1/p')
    [[ $stated == "$value" ]] || fail "-$name's default is stated as '$stated', reported as '$value'"
done <<<"$defaults"

# The recipe as a reader sees it, roff's escapes for a hyphen and a backslash undone, run
# by sh: on a name with blanks at both ends, which a plain read would trim, and on a name
# with a newline, which it must refuse. The examples of output are run by
# doc_examples_test.sh.
recipe=$(sed -n '/^Read the settings into the variables/,/^\.EE/p' "$page" |
    sed '1,/^\.EX/d; /^\.EE/d' | sed 's/\\-/-/g; s/\\e/\\/g')
program_on_path "$scratch" "${program[@]}"
read_back() {
    local out
    out=$(PATH="$scratch:$PATH" sh -c "$recipe
printf '[%s] [%s] [%s]' \"\$file\" \"\$start\" \"\$end\"" sh \
        -file "$1" -columnStart 3 -columnEnd 7 2>&1)
    echo "$out status $?"
}
while IFS='|' read -r name value expected; do
    got=$(read_back "$(printf "$value")")
    if [[ $got == "$expected" ]]; then
        echo "ok   the recipe in EXAMPLES, $name"
    else
        fail "the recipe in EXAMPLES, $name: got '$got', not '$expected'"
    fi
done <<'ROWS'
reads a name with blanks back exactly|  spaced name.csv  |[  spaced name.csv  ] [3] [7] status 0
refuses a name with a newline|two\nlines.csv|a file name with a newline status 1
ROWS
finish
