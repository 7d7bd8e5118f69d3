# Sourced by the shell tests: declared_options PROGRAM prints, one per line, the names of
# the options that the program's own usage listing shows, without hyphens.
declared_options() {
    "$1" -h 2>&1 >/dev/null | sed -n 's/^  -\([^ ]*\) .*/\1/p'
}
