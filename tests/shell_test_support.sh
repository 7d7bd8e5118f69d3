# shellcheck shell=bash
# Sourced by the shell tests. Those that check the program are given the command that runs
# it (the program, or an emulator and the program) as their last arguments.

# Sorted lists are compared with the tables' own, in byte order.
export LC_ALL=C

failures=0
# fail MESSAGE... prints a failed check and counts it in failures.
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# missing TOOL WHAT says that TOOL is not installed, so WHAT is not checked here; under CI
# (CI=true), which installs every tool, that is a failure.
missing() {
    if [[ ${CI:-} == true ]]; then
        fail "$1 is not installed, so $2 is not checked"
    else
        echo "$1 is not installed: $2 is not checked"
    fi
}

# declared_options PROGRAM... prints, one per line, the names of the options that the
# program's own usage listing shows, without hyphens.
declared_options() {
    "$@" -h 2>&1 >/dev/null | sed -n 's/^  -\([^ ]*\) .*/\1/p'
}

# declared_usage PROGRAM... prints, one per line, each option's name, a tab and its usage
# text as the usage listing shows it, without the default note.
declared_usage() {
    "$@" -h 2>&1 >/dev/null |
        sed -n '/^  -/{s/^  -\([^ ]*\) .*/\1/;h;n;s/^    \t//;s/ (default .*)$//;H;x;s/\n/\t/;p;}'
}

# option_forms PROGRAM... prints both forms of every declared option, -name and --name,
# sorted and on one line: what a completion offers after a lone hyphen.
option_forms() {
    declared_options "$@" | sed 's/^/-/; p; s/^/-/' | sort | xargs
}

# enter_completion_folder changes into a new folder, removed at exit, that holds what the
# completion tables offer as file names: sample.txt, spans.csv and the folder data.
enter_completion_folder() {
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cd "$scratch" && touch sample.txt spans.csv && mkdir data || exit 1
}
