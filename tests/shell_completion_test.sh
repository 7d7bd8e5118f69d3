#!/usr/bin/env bash
# Loads the zsh or fish completion into the real shell and checks what it offers for a
# table of command lines, the option list and descriptions against the program's own usage
# listing; then types lines into the interactive shell and runs what the completion made
# of them.
# Usage: shell_completion_test.sh zsh|fish COMPLETION_FILE PROGRAM...
set -u
shell=$1
completion=$(realpath "$2")
program=("${@:3}")
here=$(dirname "$(realpath "$0")")
# shellcheck source=shell_test_support.sh
source "$here/shell_test_support.sh"
every_option=$(option_forms "${program[@]}")
[[ -n $every_option ]] || { echo "FAIL no options in the usage listing of ${program[*]}"; exit 1; }

# Each option's description is its usage text, as the program lists it.
joined=$(sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' "$completion")
usages=$(declared_usage "${program[@]}") || fail "the usage listing of ${program[*]}"
while IFS=$'\t' read -r name usage; do
    case $shell in
        zsh) described=$(grep -F -- "{-$name,--$name}\$attached'[$usage]" <<<"$joined") ;;
        fish) described=$(grep -F -- " -o $name " <<<"$joined" | grep -F -- " -d '$usage'") ;;
    esac
    if [[ -n $described ]]; then
        echo "ok   $shell describes -$name as the usage listing does"
    else
        fail "$shell does not describe -$name as '$usage'"
    fi
done <<<"$usages"

if ! command -v "$shell" >/dev/null; then
    missing "$shell" "the completion in the shell"
    finish
fi
if [[ $shell == zsh ]] && ! zsh -fc 'zmodload zsh/zpty && zpty probe true' 2>/dev/null; then
    skip "the completion in the shell: zsh cannot open a pseudo-terminal here"
    finish
fi

enter_completion_folder

# Where a one-hyphen prefix matches an option, fish 4.0 (Debian 13's) offers its two-hyphen
# form too; zsh, fish 3.6 (Debian 12's) and fish 4.9 (Debian testing's) offer the one-hyphen
# form only.
file_by_one_hyphen="-file"
columns_by_one_hyphen="-columnEnd -columnStart"
if [[ $shell == fish && $(fish --no-config -c 'echo $version') == 4.0.* ]]; then
    file_by_one_hyphen="--file -file"
    columns_by_one_hyphen="--columnEnd --columnStart -columnEnd -columnStart"
fi

# The table: what each row catches, what the shell must offer (sorted, space-separated) and
# the command line it completes.
rows=(
    "every option the program lists, after one hyphen" "$every_option" "spanimport -"
    "two-hyphen forms" "--columnEnd --columnStart" "spanimport --col"
    "one-hyphen prefix" "$file_by_one_hyphen" "spanimport -f"
    "file names after -file" "data sample.txt spans.csv" "spanimport -file "
    "file names after --file, by prefix" "sample.txt spans.csv" "spanimport --file s"
    "file names after an attached --file=" "spans.csv" "spanimport --file=sp"
    "nothing after -columnStart" "" "spanimport -columnStart "
    "options again after a value" "$columns_by_one_hyphen" "spanimport -columnStart 3 -col"
    "nothing after a plain argument" "" "spanimport extra -f"
    "nothing after --" "" "spanimport -- -f"
    "nothing after a lone -, a plain argument" "" "spanimport - -f"
)
lines=()
for ((i = 2; i < ${#rows[@]}; i += 3)); do lines+=("${rows[i]}"); done

# What the shell offers at the end of each line, one per line and "--end--" after each; an
# attached "-file=" prefix and a directory's trailing slash are taken off, so that both
# shells compare alike. zsh completes them all in one session, which starts slowly. The
# shells run in a locale of UTF-8, in which they complete in a folder of any name, and are
# given the paths as arguments, whatever they hold.
offered_by() {
    local offered
    case $shell in
        zsh) offered=$(LC_ALL=C.UTF-8 zsh "$here/zsh_complete.zsh" "$(dirname "$completion")" "$@") ;;
        fish)
            for line in "$@"; do
                offered+=$(LC_ALL=C.UTF-8 fish --no-config \
                    -c 'source $argv[1]; complete -C $argv[2]' "$completion" "$line") ||
                    return 1
                offered+=$'\n--end--\n'
            done
            ;;
    esac || return 1
    cut -f1 <<<"$offered" | sed 's/^-*file=//; s:/$::'
}

matches=$(offered_by "${lines[@]}") || fail "$shell stopped completing"
offered=()
current=()
while IFS= read -r match; do
    if [[ $match == --end-- ]]; then
        offered+=("$(printf '%s\n' "${current[@]}" | sed '/^$/d' | sort -u | xargs)")
        current=()
    else
        current+=("$match")
    fi
done <<<"$matches"

for ((i = 0; i < ${#rows[@]}; i += 3)); do
    name=${rows[i]} expected=${rows[i + 1]} line=${rows[i + 2]}
    got=${offered[i / 3]-(nothing: the shell stopped)}
    if [[ $got != "$expected" ]]; then
        fail "$shell $name: '$line' offered '$got', expected '$expected'"
    else
        echo "ok   $shell $name"
    fi
done

typed_rows "$shell" "$completion" "${program[@]}"
finish
