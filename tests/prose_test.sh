#!/usr/bin/env bash
# Checks the prose of the documents against the program: every option that they name is one
# that it declares, or a help request, or -x, their example of an option that no program has;
# and every count of the settings, options or values, and of the lines that the report holds
# or that a path with a newline makes it pass, is the number of options that it declares. An option is named on a spanimport command line (in a Markdown
# code block or span, or anywhere on the manual page), in a code span of the user guide that
# begins with a hyphen, and in a bold or italic word of the manual page. The README's code
# spans are left out: there, a span that begins with a hyphen is cmake's or another tool's.
# Usage: prose_test.sh MANUAL_PAGE USER_GUIDE README CONTROL PROGRAM...   (documents may be
# gzipped)
set -u
documents=("${@:1:4}")
program=("${@:5}")
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"
new_scratch

listed=$(declared_options "${program[@]}") || fail "the usage listing of ${program[*]}"
count=$(number_word "$(wc -l <<<"$listed")")
numbers='(one|two|three|four|five|six|seven|eight|nine|ten)'

# option_words prints, one per line, the words of text on standard input that begin as an
# option does, with one or two hyphens and a letter, after a spanimport command up to the end
# of its command; with a second argument, those that begin a line too.
option_words() {
    awk -v line_start="${1:-}" '
        function option(word) { return word ~ /^--?[A-Za-z]/ }
        {
            command = 0
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^(\||;|&&|\|\||\)|[0-9]*[<>].*)$/) command = 0
                else if (command && option($i)) print $i
                if ($i ~ /(^|\/)spanimport$/) command = 1
            }
            if (line_start != "" && option($1)) print $1
        }'
}

# The option words of each document, as its reader sees them.
for document in "${documents[@]}"; do
    text=$(uncompressed "$document" "$scratch")
    case $document in
        *.md)
            # Code blocks, then code spans, each span on a line of its own.
            code=$(awk '/^```/ { open = !open; next } open' "$text")
            spans=$(awk '!/^```/' "$text" | tr '\n' ' ' | grep -o '`[^`]*`' | tr -d '`')
            words=$(option_words <<<"$code"; option_words <<<"$spans")
            [[ $document == */README.md ]] || words+=$'\n'$(option_words line_start <<<"$spans")
            plain=$(tr '\n' ' ' <"$text")
            ;;
        *.[1-9] | *.[1-9].gz)
            # Wide, so that no word is broken. The bold words, without the italic ones,
            # which are placeholders such as -name.
            rendered=$(rendered_page "$text" 200 2>/dev/null)
            plain=$(without_overstrikes <<<"$rendered")
            backspace=$'\b'
            formatted=$(LC_ALL=C.UTF-8 sed "s/_$backspace[^ ]*//g" <<<"$rendered" |
                LC_ALL=C.UTF-8 grep -o "\(.$backspace.\)\+" | without_overstrikes)
            words=$(option_words <<<"$plain"; option_words line_start <<<"$formatted")
            plain=$(tr '\n' ' ' <<<"$plain")
            ;;
        *) words='' plain=$(tr '\n' ' ' <"$text") ;;
    esac
    names=$(sed -n 's/^--\{0,1\}\([A-Za-z][A-Za-z]*\).*/\1/p' <<<"$words" | sort -u)
    for name in $names; do
        if grep -qxF "$name" <<<"$listed"; then
            continue
        elif [[ $name == x ]]; then
            continue
        elif [[ $("${program[@]}" "-$name" 2>&1 >/dev/null | head -n 1) == 'Usage of '* ]]; then
            continue  # a help request, which no option answers
        fi
        fail "$(basename "$document") names -$name, which the program does not declare"
    done
    # Counts, in words, beside what the report is made of.
    while read -r stated; do
        [[ $stated == "$count "* ]] ||
            fail "$(basename "$document") says '$stated': the program declares $count options"
    done < <(grep -oiE "\b$numbers (settings|options|values)\b|\b(holds|holds exactly|more than) $numbers lines\b" <<<"$plain" |
        sed -E 's/^(holds exactly|holds|more than) //' | tr 'A-Z' 'a-z')
    echo "ok   $(basename "$document"): the options it names, $(xargs <<<"$names")"
done
finish
