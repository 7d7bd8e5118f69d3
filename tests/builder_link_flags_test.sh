#!/usr/bin/env bash
# Configures the program alone with a builder's LDFLAGS that turn RELRO and packed relative
# relocations off, in each spelling that the compiler driver passes to the linker, and
# checks that the project adds neither -z relro nor -z pack-relative-relocs to the program's
# link, where they would come after the builder's and undo them. One build folder serves
# every row, reconfigured; the first row's program is linked too, and has neither.
# Usage: builder_link_flags_test.sh SOURCE_DIR SCRATCH_DIR
set -u
source_dir=$1 build=$2
rm -rf "$build"
# shellcheck source=shell_test_support.sh
source "$(dirname "$0")/shell_test_support.sh"
linked=no
while IFS='|' read -r name flags; do
    if ! cmake -S "$source_dir" -B "$build" -G Ninja -DBUILD_TESTING=OFF \
        -DCMAKE_BUILD_TYPE=Release "-DCMAKE_EXE_LINKER_FLAGS=$flags" >"$build.log" 2>&1; then
        fail "$name: the configure step failed: $(tail -5 "$build.log")"
        continue
    fi
    link=$(ninja -C "$build" -t commands spanimport | tail -1)
    for keyword in relro pack-relative-relocs; do
        [[ " $link " =~ [\ ,]-z[\ ,]$keyword[\ ,] ]] &&
            fail "$name ($flags): the project adds -z $keyword to the link"
    done
    if [[ $linked == no ]]; then
        linked=yes
        cmake --build "$build" --target spanimport >>"$build.log" 2>&1 ||
            { fail "$name: the build failed: $(tail -5 "$build.log")"; continue; }
        readelf -lW "$build/spanimport" | grep -q GNU_RELRO && fail "$name ($flags): the program has GNU_RELRO"
        readelf -dW "$build/spanimport" | grep -q '(RELR)' && fail "$name ($flags): the program has DT_RELR"
    fi
done <<'ROWS'
joined_by_commas|-Wl,-z,norelro -Wl,-z,nopack-relative-relocs
joined|-Wl,-znorelro -Wl,-znopack-relative-relocs
by_the_driver|-z norelro -z nopack-relative-relocs
in_two_linker_options|-Wl,-z -Wl,norelro -Wl,-z -Wl,nopack-relative-relocs
by_xlinker|-Xlinker -z -Xlinker norelro -Xlinker -z -Xlinker nopack-relative-relocs
ROWS
rm -rf "$build" "$build.log"
((failures == 0)) && echo "ok   a builder's -z norelro and -z nopack-relative-relocs stand in every spelling"
finish
