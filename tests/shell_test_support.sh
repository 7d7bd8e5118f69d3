# shellcheck shell=bash
# Sourced by the shell tests. Those that check the program are given the command that runs
# it (the program, or an emulator and the program) as their last arguments.

# Sorted lists are compared with the tables' own, in byte order.
export LC_ALL=C

failures=0
skipped=0
# fail MESSAGE... prints a failed check and counts it in failures.
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# skip WHY... prints what is not checked here and why, and counts it in skipped.
skip() {
    echo "skip $*"
    skipped=$((skipped + 1))
}

# missing TOOL WHAT says that TOOL is not installed, so WHAT is not checked here; under this
# project's CI (SPANIMPORT_CI=true), which installs every tool, that is a failure.
missing() {
    if [[ ${SPANIMPORT_CI:-} == true ]]; then
        fail "$1 is not installed, so $2 is not checked"
    else
        skip "$2: $1 is not installed"
    fi
}

# finish ends a test: status 1 when a check failed, else 77, which the test suite reports as
# Skipped, when a part of it was not checked, else 0.
finish() {
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    ((skipped == 0)) || exit 77
    exit 0
}

# files_under FOLDER prints the files under FOLDER, by their paths from it, sorted and on one
# line; sorted WORD... prints the words so, to be compared with it.
files_under() { (cd "$1" && find . -type f | sed 's:^\./::' | sort | xargs); }
sorted() { printf '%s\n' "$@" | sort | xargs; }

# new_scratch sets scratch to a new folder, removed at exit with every other that it made.
scratch_folders=()
new_scratch() {
    scratch=$(mktemp -d) || exit 1
    scratch_folders+=("$scratch")
    trap 'rm -rf "${scratch_folders[@]}"' EXIT
}

# open_document DOCUMENT makes a scratch folder and sets document to the path of DOCUMENT as
# text: itself, or for a DOCUMENT.gz a copy unpacked there.
open_document() {
    new_scratch
    document=$(uncompressed "$1" "$scratch")
}

# uncompressed FILE FOLDER prints the path of FILE as text: itself, or for a FILE.gz (as a
# package installs documents) a copy unpacked into FOLDER.
uncompressed() {
    if [[ $1 == *.gz ]]; then
        local copy
        copy=$2/$(basename "$1" .gz)
        gzip -dc "$1" >"$copy" && echo "$copy"
    else
        echo "$1"
    fi
}

# rendered_page PAGE WIDTH prints the manual page as groff sets it for a terminal of WIDTH
# columns, a bold letter overstruck by itself and an italic one by an underscore (a letter,
# a backspace, the letter); groff's warnings go to standard error. without_overstrikes
# prints its standard input as a reader sees it.
rendered_page() { groff -man -ww -Tutf8 -P-c -rLL="$2n" "$1"; }
without_overstrikes() { LC_ALL=C.UTF-8 sed 's/.\x08//g'; }

# program_on_path FOLDER PROGRAM... puts the program in FOLDER as spanimport, so that a shell
# with FOLDER on its PATH runs it by that name, with that invocation name; an emulator in
# front is told the name.
program_on_path() {
    local folder=$1
    shift
    if (($# == 1)); then
        ln -sf "$(realpath "$1")" "$folder/spanimport"
    else
        printf '#!/bin/sh\nexec %s -0 spanimport %s "$@"\n' "${*:1:$#-1}" "${*: -1}" \
            >"$folder/spanimport"
        chmod +x "$folder/spanimport"
    fi
}

# typed_rows SHELL COMPLETION_FILE PROGRAM... types tests/typed_completion.py's rows into
# the real shell, in the current folder, and counts each failed row in failures. Where no
# pseudo-terminal can be opened, as in a package build, or python3 is missing, the rows are
# skipped; with SPANIMPORT_TYPED_ROWS=no too, as for a caller that has checked the same
# completion typed, which is told by the line of that skip.
typed_rows() {
    local shell=$1 completion=$2 folder result
    shift 2
    if [[ ${SPANIMPORT_TYPED_ROWS:-} == no ]]; then
        skip "$shell's typed rows: SPANIMPORT_TYPED_ROWS=no"
        return 0
    fi
    if ! command -v python3 >/dev/null; then
        missing python3 "$shell's typed rows"
        return 0
    fi
    folder=$(mktemp -d)
    program_on_path "$folder" "$@"
    python3 "$(dirname "${BASH_SOURCE[0]}")/typed_completion.py" "$shell" "$completion" "$folder"
    result=$?
    rm -rf "$folder"
    if ((result == 77)); then
        skip "$shell's typed rows, some or all: their reasons are above"
    elif ((result != 0)); then
        failures=$((failures + 1))
    fi
}

# The helpers below print what they find for a caller to capture, $(helper ...) || fail ...:
# each fails, rather than print less, where a step of it fails, a pipeline's too.

# usage_listing PROGRAM... prints the program's usage listing, which it writes to standard
# error with status 2 when asked for help.
usage_listing() {
    local listing status
    listing=$("$@" -h 2>&1 >/dev/null)
    status=$?
    ((status == 2)) || { echo "$* -h: status $status" >&2; return 1; }
    printf '%s\n' "$listing"
}

# declared_options PROGRAM... prints, one per line, the names of the options that the
# program's own usage listing shows, without hyphens.
declared_options() {
    local listing
    listing=$(usage_listing "$@") || return 1
    sed -n 's/^  -\([^ ]*\) .*/\1/p' <<<"$listing"
}

# declared_usage PROGRAM... prints, one per line, each option's name, a tab and its usage
# text as the usage listing shows it, without the default note.
declared_usage() {
    local listing
    listing=$(usage_listing "$@") || return 1
    sed -n '/^  -/{s/^  -\([^ ]*\) .*/\1/;h;n;s/^    \t//;s/ (default .*)$//;H;x;s/\n/\t/;p;}' \
        <<<"$listing"
}

# report_lines ARRAY PROGRAM... sets ARRAY to the lines that the program writes to standard
# output, every one, the empty among them, and fails where it exits with another status
# than 0.
report_lines() {
    local -n into=$1
    local report
    shift
    report=$("$@" && echo .) || { echo "$*: status $?" >&2; return 1; }
    report=${report%.}
    into=()
    [[ -z $report ]] || mapfile -t into <<<"${report%$'\n'}"
}

# reported_order PROGRAM... prints the declared options' names in the order of the program's
# report, one per line: given each option a value of its own, a number, the report says
# which line is whose.
reported_order() {
    local -a names lines arguments=()
    local declared i
    declared=$(declared_options "$@") || return 1
    mapfile -t names <<<"$declared"
    for i in "${!names[@]}"; do arguments+=("-${names[i]}" "$((i + 1))"); done
    report_lines lines "$@" "${arguments[@]}" || return 1
    if ((${#lines[@]} != ${#names[@]})); then
        echo "the program reports ${#lines[@]} lines for ${#names[@]} options" >&2
        return 1
    fi
    for i in "${lines[@]}"; do
        if [[ ! $i =~ ^[1-9][0-9]*$ ]] || ((i > ${#names[@]})); then
            echo "the program reports '$i' for a value of its own" >&2
            return 1
        fi
        echo "${names[i - 1]}"
    done
}

# reported_defaults PROGRAM... prints, one per line, each option's name, a tab and its
# default as the program reports it without arguments, in the order of the report; an empty
# text as "empty", as the documents say.
reported_defaults() {
    local -a names values
    local order i
    order=$(reported_order "$@") || return 1
    report_lines values "$@" || return 1
    mapfile -t names <<<"$order"
    if ((${#values[@]} != ${#names[@]})); then
        echo "the program reports ${#values[@]} lines without arguments, for ${#names[@]} options" >&2
        return 1
    fi
    for i in "${!names[@]}"; do printf '%s\t%s\n' "${names[i]}" "${values[i]:-empty}"; done
}

# number_word N prints N as a document writes a count of lines: one to ten in words.
number_word() {
    local words=(zero one two three four five six seven eight nine ten)
    echo "${words[$1]:-$1}"
}

# same_order WHAT EXPECTED GOT compares two lists of names, one per line, and fails the
# check of WHAT unless they are the same, in the same order.
same_order() {
    if [[ $3 == "$2" ]]; then
        echo "ok   $1 names the options in the order of the report"
    else
        fail "$1 names '$(xargs <<<"$3")', the program reports '$(xargs <<<"$2")', in that order"
    fi
}

# option_forms PROGRAM... prints both forms of every declared option, -name and --name,
# sorted and on one line: what a completion offers after a lone hyphen.
option_forms() {
    local declared
    declared=$(declared_options "$@") || return 1
    sed 's/^/-/; p; s/^/-/' <<<"$declared" | sort | xargs
}

# enter_completion_folder changes into a new scratch folder that holds what the completion
# tables offer as file names: sample.txt, spans.csv and the folder data.
enter_completion_folder() {
    new_scratch
    cd "$scratch" && touch sample.txt spans.csv && mkdir data || exit 1
}
