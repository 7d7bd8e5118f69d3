# Sourced by the shell tests, which are given the command that runs the program (the
# program, or an emulator and the program) as their last arguments.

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
