#!/usr/bin/env bash
# Loads the bash completion and checks what it offers for a table of command lines; then
# types lines into an interactive bash and runs what the completion made of them.
# Usage: completion_test.sh COMPLETION_FILE PROGRAM...
set -u
completion=$(realpath "$1")
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"
every_option=$(option_forms "${@:2}")
[[ -n $every_option ]] || { echo "FAIL no options in the usage listing of ${*:2}"; exit 1; }
enter_completion_folder
# shellcheck source=/dev/null
source "$completion" || exit 1

# check "WHAT IT CATCHES" "EXPECTED, sorted, space-separated" WORD...
# The last word is the one being completed.
check() {
    local name=$1 expected=$2
    shift 2
    COMP_WORDS=(spanimport "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _spanimport
    local offered
    offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
    if [[ $offered != "$expected" ]]; then
        fail "$name: offered '$offered', expected '$expected'"
    else
        echo "ok   $name"
    fi
}

check "every option the program lists, after one hyphen" "$every_option" -
check "two-hyphen forms" "--columnEnd --columnStart" --col
check "one-hyphen prefix" "-file" -f
check "nothing but options where an option goes" "" s
check "file names after -file" "data sample.txt spans.csv" -file ""
check "file names after --file, by prefix" "sample.txt spans.csv" --file s
check "file names after an attached -file=" "data sample.txt spans.csv" -file =
check "file names after -file= and a prefix" "spans.csv" -file = sp
check "nothing after -columnStart" "" -columnStart ""
check "nothing after --columnEnd=" "" --columnEnd = ""
check "options again after a value" "-columnEnd -columnStart" -columnStart 3 -col
check "a value that looks like an option is still a value" "" -columnEnd -f
check "an option after a value that looks like one" "-file" -columnEnd -file -f
check "nothing after a plain argument" "" extra -f
check "nothing after --" "" -- -f
check "options after an attached value" "--file" -file = x --f
check "options after an attached value left whole" "--file" -file=x --f

typed_rows bash "$completion" "${@:2}"
finish
