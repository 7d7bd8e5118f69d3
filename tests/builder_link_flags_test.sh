#!/usr/bin/env bash
# Builds the program alone with a builder's LDFLAGS that turn RELRO and packed relative
# relocations off, in each spelling that the compiler driver passes to the linker, and
# checks that the program has neither: the project's own -z relro and -z
# pack-relative-relocs must not come after them and undo them.
# Usage: builder_link_flags_test.sh SOURCE_DIR SCRATCH_DIR
set -u
source_dir=$1 scratch=$2
mkdir -p "$scratch"
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"
while IFS='|' read -r name flags; do
    build=$scratch/$name
    rm -rf "$build"
    if ! cmake -S "$source_dir" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_EXE_LINKER_FLAGS=$flags" >"$build.log" 2>&1 ||
        ! cmake --build "$build" >>"$build.log" 2>&1; then
        fail "$name: the build failed: $(tail -5 "$build.log")"
        continue
    fi
    program=$build/spanimport
    readelf -lW "$program" | grep -q GNU_RELRO && fail "$name ($flags): the program has GNU_RELRO"
    readelf -dW "$program" | grep -q '(RELR)' && fail "$name ($flags): the program has DT_RELR"
    rm -rf "$build" "$build.log"
done <<'ROWS'
joined_by_commas|-Wl,-z,norelro -Wl,-z,nopack-relative-relocs
joined|-Wl,-znorelro -Wl,-znopack-relative-relocs
by_the_driver|-z norelro -z nopack-relative-relocs
in_two_linker_options|-Wl,-z -Wl,norelro -Wl,-z -Wl,nopack-relative-relocs
by_xlinker|-Xlinker -z -Xlinker norelro -Xlinker -z -Xlinker nopack-relative-relocs
ROWS
((failures == 0)) && echo "ok   a builder's -z norelro and -z nopack-relative-relocs stand in every spelling"
exit $((failures > 0))
