#!/usr/bin/env bash
# Loads the zsh or fish completion into the real shell and checks what it offers for a
# table of command lines, the option list and descriptions against the program's own usage
# listing.
# Usage: shell_completion_test.sh zsh|fish COMPLETION_FILE PROGRAM...
set -u
shell=$1
completion=$(realpath "$2")
program=("${@:3}")
here=$(dirname "$(realpath "$0")")
# shellcheck source=declared_options.sh
source "$here/declared_options.sh"
every_option=$(declared_options "${program[@]}" | sed 's/^/-/; p; s/^/-/' | sort | xargs)
[[ -n $every_option ]] || { echo "FAIL no options in the usage listing of ${program[*]}"; exit 1; }

failures=0
# Each option's description is its usage text, as the program lists it.
joined=$(sed -e ':a' -e '/\\$/N; s/\\\n *//; ta' "$completion")
while IFS=$'\t' read -r name usage; do
    case $shell in
        zsh) described=$(grep -F -- "{-$name,--$name}'=[$usage]" <<<"$joined") ;;
        fish) described=$(grep -F -- " -o $name " <<<"$joined" | grep -F -- " -d '$usage'") ;;
    esac
    if [[ -n $described ]]; then
        echo "ok   $shell describes -$name as the usage listing does"
    else
        echo "FAIL $shell does not describe -$name as '$usage'"
        failures=$((failures + 1))
    fi
done < <(declared_usage "${program[@]}")

# 77 tells CTest that the rest was skipped, not passed.
skip() {
    echo "$1: the completions in the shell are skipped"
    exit $((failures > 0 ? 1 : 77))
}
command -v "$shell" >/dev/null || skip "$shell is not installed"
if [[ $shell == zsh ]] && ! zsh -fc 'zmodload zsh/zpty && zpty probe true' 2>/dev/null; then
    skip "zsh cannot open a pseudo-terminal here"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && touch sample.txt spans.csv && mkdir data || exit 1

# What the shell offers at the end of the line, one per line; an attached "-file=" prefix
# and a directory's trailing slash are taken off, so that both shells compare alike.
offered_by() {
    case $shell in
        zsh) zsh "$here/zsh_complete.zsh" "$(dirname "$completion")" "$1" ;;
        fish) fish --no-config -c "source '$completion'; complete -C '$1'" | cut -f1 ;;
    esac | sed 's/^-*file=//; s:/$::'
}

# check "WHAT IT CATCHES" "EXPECTED, sorted, space-separated" "COMMAND LINE"
check() {
    local offered
    offered=$(offered_by "$3" | sort -u | xargs)
    if [[ $offered != "$2" ]]; then
        echo "FAIL $shell $1: '$3' offered '$offered', expected '$2'"
        failures=$((failures + 1))
    else
        echo "ok   $shell $1"
    fi
}

check "every option the program lists, after one hyphen" "$every_option" "spanimport -"
check "two-hyphen forms" "--columnEnd --columnStart" "spanimport --col"
check "one-hyphen prefix" "-file" "spanimport -f"
check "file names after -file" "data sample.txt spans.csv" "spanimport -file "
check "file names after --file, by prefix" "sample.txt spans.csv" "spanimport --file s"
check "file names after an attached --file=" "spans.csv" "spanimport --file=sp"
check "nothing after -columnStart" "" "spanimport -columnStart "
check "options again after a value" "-columnEnd -columnStart" "spanimport -columnStart 3 -col"
check "nothing after a plain argument" "" "spanimport extra -f"
check "nothing after --" "" "spanimport -- -f"

if ((failures > 0)); then
    echo "$failures $shell completion case(s) failed"
    exit 1
fi
