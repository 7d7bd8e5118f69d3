#!/usr/bin/env bash
# Runs every example of a document in sh, with the program on PATH as spanimport, and
# compares what a terminal shows, standard output and error together, with the example.
# An example is a Markdown fenced block, or a paragraph of a manual page's EXAMPLES as
# groff renders it, whose first line is a command ("$ spanimport ..."); tabs are expanded
# on both sides of a manual page's, as a terminal expands them.
# Usage: doc_examples_test.sh DOCUMENT PROGRAM...   (DOCUMENT may be gzipped)
set -u
program=("${@:2}")
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"
open_document "$1"
program_on_path "$scratch" "${program[@]}"

# The examples as fenced blocks: a Markdown document as it is, a manual page rendered,
# each paragraph of EXAMPLES a block without its indentation.
blocks() {
    if [[ $document != *.md ]]; then
        groff -man -Tutf8 -P-cbou -rLL=100n "$document" 2>/dev/null | col -bx |
            sed -n '/^EXAMPLES/,/^[A-Z]/p' | sed '1d;$d' | awk '
                /^ *$/ { if (open) print "```"; open = 0; next }
                !open { print "```"; open = 1; match($0, /^ */); indent = RLENGTH }
                { print substr($0, indent + 1) }
                END { if (open) print "```" }'
    else
        cat "$document"
    fi
}

examples=0
run_block() {
    local script="status=0"$'\n' line expected shown tool
    expected=$(printf '%s\n' "${block[@]}")
    # An example that runs another program than spanimport (python3) needs it installed.
    for line in "${block[@]}"; do
        [[ $line == '$ '* ]] || continue
        tool=${line#\$ } tool=${tool%% *}
        if [[ $tool != *=* ]] && ! PATH="$scratch:$PATH" command -v "$tool" >/dev/null; then
            missing "$tool" "the example '${block[0]}'"
            return
        fi
    done
    # Each command after its line, with $? the status of the command before.
    for line in "${block[@]}"; do
        [[ $line == '$ '* ]] &&
            script+="printf '%s\\n' $(printf '%q' "$line"); (exit \$status); ${line#\$ }; status=\$?"$'\n'
    done
    shown=$(cd "$scratch" && PATH="$scratch:$PATH" sh -c "$script" 2>&1)
    [[ $document == *.md ]] || shown=$(expand <<<"$shown")
    examples=$((examples + 1))
    if [[ $shown == "$expected" ]]; then
        echo "ok   ${block[0]}"
    else
        fail "${block[0]} shows: $(diff <(echo "$expected") <(echo "$shown"))"
    fi
}
text=$(blocks) || fail "the examples of $document could not be read"
block=() in_block=false
while IFS= read -r line; do
    if [[ $line == '```'* ]]; then
        if $in_block; then
            [[ ${block[0]:-} == '$ '* ]] && run_block
            in_block=false
        else
            in_block=true block=()
        fi
    elif $in_block; then
        block+=("$line")
    fi
done <<<"$text"
((examples > 0)) || fail "$document has no examples"
# A Markdown document's usage line, table of the options and Output name every option in the
# order of the program's report, and Output says how many lines it writes; the table states
# the default that the program reports.
if [[ $document == *.md ]]; then
    order=$(reported_order "${program[@]}") || fail "the order of the program's report"
    section() { sed -n "/^## $1\$/,/^## /p" "$document"; }
    usage=$(section Usage | sed -n '/^```/,/^```/p' | grep -o '\[-[A-Za-z]*' | sed 's/^\[-//')
    same_order "the usage line" "$order" "$usage"
    same_order "the table of the options" "$order" \
        "$(section Usage | sed -n 's/^| `-\([A-Za-z]*\)` |.*/\1/p')"
    output=$(section Output | sed -n '3,/^$/p')
    same_order Output "$order" "$(grep -o '`[A-Za-z]*`' <<<"$output" | tr -d '`' |
        grep -xF -f <(echo "$order"))"
    count=$(number_word "$(wc -l <<<"$order")")
    grep -q "holds exactly $count lines" <<<"$output" ||
        fail "Output does not say that standard output holds exactly $count lines"
    # The recipes of In scripts, as printed, each run as a script given the arguments of a
    # row: what it prints, its status, and the first two lines of its standard error, the
    # same for both.
    recipe() {
        section 'In scripts' | awk -v fence="\`\`\`$1" '$0 == "```" { open = 0 } open; $0 == fence { open = 1 }'
    }
    recipe sh >"$scratch/recipe.sh"
    recipe python >"$scratch/recipe.py"
    for language in sh python; do
        [[ -s $scratch/recipe.${language/python/py} ]] || fail "In scripts has no $language recipe"
    done
    run_recipe() {
        local interpreter=$1 file=$2 arguments=$3 expected name=$5 got words
        printf -v expected "$4"
        eval "words=($arguments)"
        got=$(cd "$scratch" && PATH="$scratch:$PATH" "$interpreter" "$file" "${words[@]}" \
            2>"$scratch/recipe.err"; echo "status $?")
        got+=$'\n'$(head -n 2 "$scratch/recipe.err")
        if [[ $got == "$expected" ]]; then
            echo "ok   the $interpreter recipe $name"
        else
            fail "the $interpreter recipe $name: got '$got', not '$expected'"
        fi
    }
    while IFS='|' read -r name arguments expected; do
        run_recipe sh "$scratch/recipe.sh" "$arguments" "$expected" "$name"
        if command -v python3 >/dev/null; then
            run_recipe python3 "$scratch/recipe.py" "$arguments" "$expected" "$name"
        else
            missing python3 "the Python recipe $name"
        fi
    done <<'ROWS'
reads a path with a newline whole|-file $'a\nb.csv' -columnStart 3 -columnEnd 7|[a\nb.csv] [3] [7]\nstatus 0\n
reads a path with a leading hyphen|-file -x.csv -columnStart -3|[-x.csv] [-3] [1]\nstatus 0\n
reads a path that is not UTF-8|-file $'caf\xe9.csv'|[caf\xe9.csv] [0] [1]\nstatus 0\n
stops on an error with its diagnostic|-columnStart 08|status 2\nspanimport: no report (status 2):\ninvalid value "08" for flag -columnStart: parse error
stops on a help request with the listing|-h|status 2\nspanimport: no report (status 2):\nUsage of spanimport:
ROWS
    defaults=$(reported_defaults "${program[@]}") || fail "the defaults that the program reports"
    while IFS=$'\t' read -r name value; do
        stated=$(grep "^| \`-$name\` |" "$document" | cut -d'|' -f4 | xargs)
        [[ $stated == "$value" ]] ||
            fail "the table states -$name's default as '$stated', the program reports '$value'"
    done <<<"$defaults"
fi
finish
