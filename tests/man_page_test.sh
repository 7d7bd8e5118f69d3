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
# At every width a terminal may have, from 40 columns, groff warns of nothing, and no word is
# hyphenated, so that an option, a path, a command or an escape such as \Uhhhhhhhh reads as
# it is typed: groff marks a break that it made inside a word with a hyphen (U+2010), where
# a hyphen typed is "-". From 60 columns, no literal of several words (bold or italic, as
# "spanimport -h 2>&1 | less") is broken over two lines, so that a reader copies it whole
# from one: no line of the text ends in a literal's letter where the next begins with one.
for width in $(seq 40 200); do
    rendered=$(rendered_page "$page" "$width" 2>"$scratch/warnings")
    [[ ! -s $scratch/warnings ]] || fail "groff -ww at $width columns: $(cat "$scratch/warnings")"
    plain=$(without_overstrikes <<<"$rendered")
    hyphenated=$(sed -n '/‐$/{N;s/\n */ /;s/^ *//p;}' <<<"$plain")
    [[ -z $hyphenated ]] || fail "a word is hyphenated at $width columns: $(head -1 <<<"$hyphenated")"
    ((width >= 60)) || continue
    broken=$(awk '
        { line = $0; sub(/ +$/, "", line); match(line, /^ */); indent = RLENGTH
          body = substr(line, indent + 1)
          # Body text, indented, not a heading, which is bold at the margin.
          if (ends && body ~ /^[^\b]\b/ && indent >= 7 && previous_indent >= 7) {
              a = previous; b = body; gsub(/.\b/, "", a); gsub(/.\b/, "", b)
              print a " / " b
          }
          ends = line ~ /\b[^\b]$/; previous_indent = indent; previous = line }' <<<"$rendered")
    [[ -z $broken ]] || fail "a literal is broken at $width columns: $(head -1 <<<"$broken")"
done

listed=$(declared_options "${program[@]}") || fail "the usage listing of ${program[*]}"
mapfile -t declared <<<"$listed"
[[ -n $listed ]] || fail "no options found in the usage listing of ${program[*]}"
options_section=$(sed -n '/^\.SH "OPTIONS"/,/^\.SH /p' "$page")
for name in "${declared[@]}"; do
    if grep -q "^\.BI* \\\\-$name\\b" <<<"$options_section"; then
        echo "ok   -$name is documented"
    else
        fail "-$name is not documented under OPTIONS"
    fi
done

# SYNOPSIS, OPTIONS and OUTPUT name every option in the order of the program's report, and
# OUTPUT says how many lines it writes.
order=$(reported_order "${program[@]}") || fail "the order of the program's report"
section() { sed -n "/^\.SH $1/,/^\.SH /p" "$page"; }
same_order SYNOPSIS "$order" "$(section SYNOPSIS | sed -n 's/^\.RB \[ \\-\([A-Za-z]*\)\\ \\c$/\1/p')"
same_order OPTIONS "$order" "$(sed -n 's/^\.BI \\-\([A-Za-z]*\) .*/\1/p' <<<"$options_section")"
output_section=$(section OUTPUT | sed '/^\.PP/q')
same_order OUTPUT "$order" "$(grep -o '\\fB\\-[A-Za-z]*\\fR' <<<"$output_section" | sed 's/^\\fB\\-//; s/\\fR$//')"
count=$(number_word "$(wc -l <<<"$order")")
grep -q "holds $count lines" <<<"$output_section" || fail "OUTPUT does not say that it holds $count lines"

# DIAGNOSTICS has an entry for each diagnostic that the program writes: its line, as the
# program writes it for the arguments of the row, with what the row names there in place of
# the variable parts, is an entry's tag as a reader sees it.
diagnostics=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null | col -bx |
    sed -n '/^DIAGNOSTICS/,/^[A-Z]/p' | sed -n 's/^       \([^ ].*\)/\1/p')
while IFS='|' read -r arguments replacements; do
    read -ra words <<<"$arguments"
    line=$("${program[@]}" "${words[@]}" 2>&1 >/dev/full | head -n 1)
    IFS=';' read -ra pairs <<<"$replacements"
    for pair in "${pairs[@]}"; do line=${line//"${pair%=*}"/"${pair#*=}"}; done
    if grep -qxF -- "$line" <<<"$diagnostics"; then
        echo "ok   DIAGNOSTICS has '$line'"
    else
        fail "DIAGNOSTICS has no entry '$line' (the program's, for '$arguments')"
    fi
done <<'ROWS'
---x|---x=argument
-x|x=name
-file|file=name
-columnStart 12a|12a=value;columnStart=name;parse error=reason
-columnEnd 99999999999999999999|99999999999999999999=value;columnEnd=name;value out of range=reason
|no space left on device=description
ROWS

# fish makes completions of its own from a manual page where it finds none installed: from
# this one, the options alone (and the help request), no word of the prose, whichever of its
# parsers reads the page. Its last resort reads every line that starts with a hyphen, as it
# does for a page that it meets twice, at /usr/local/man, which Debian links to
# /usr/local/share/man.
generator=/usr/share/fish/tools/create_manpage_completions.py
if [[ ! -f $generator ]]; then
    missing fish "the completions that fish makes from the page"
elif ! command -v python3 >/dev/null; then
    missing python3 "the completions that fish makes from the page"
else
    # The generator names the command after the page's file.
    named=$scratch/spanimport.1
    [[ $1 == *.gz ]] && named+=.gz
    cp "$1" "$named"
    wanted=$(declared_options "${program[@]}" | sed 's/^/-/' | sort | xargs)
    for parsers in "any parser" "the last resort"; do
        options=(--stdout)
        [[ $parsers == "the last resort" ]] && options+=(--deroff-only)
        generated=$(python3 "$generator" "${options[@]}" "$named") ||
            fail "fish's generator of completions failed on the page"
        made=$(grep '^complete ' <<<"$generated" | grep -o ' -[ols] [^ ]*' |
            sed 's/^ -o /-/; s/^ -s /-/; s/^ -l /--/' | grep -vx -e -h -e -help -e --help |
            sort -u | xargs)
        if [[ $made == "$wanted" ]]; then
            echo "ok   fish makes completions of the options alone from the page, by $parsers"
        else
            fail "fish makes completions of '$made' from the page by $parsers, not of '$wanted'"
        fi
    done
fi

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
