#!/usr/bin/env bash
# Removes what `cmake --install BUILD --prefix PREFIX` wrote: the files that the install
# listed in BUILD/installs/PREFIX/files.txt, then the folders that it made (folders.txt
# there), each once it is empty. Folders that were there before the install stay, empty or
# not. With DESTDIR, as the install had it: the lists name the paths without it.
# Usage: tools/uninstall.sh BUILD PREFIX
set -euo pipefail
if (($# != 2)); then
    echo "usage: tools/uninstall.sh BUILD PREFIX   (as given to cmake --install BUILD --prefix PREFIX)" >&2
    exit 2
fi
build=$1
# As CMake takes a prefix: without a trailing slash.
prefix=$(sed 's:/*$::' <<<"$2")
record=$build/installs$prefix
if [[ ! -f $record/files.txt || ! -f $record/folders.txt ]]; then
    echo "tools/uninstall.sh: $build has not installed to ${prefix:-/}; nothing was removed" >&2
    exit 2
fi
mapfile -t files <"$record/files.txt"
for file in "${files[@]}"; do
    [[ -z $file ]] || rm -f "${DESTDIR:-}$file"
done
# Deepest first: a folder sorts after the folders above it.
sort -r "$record/folders.txt" | while IFS= read -r folder; do
    [[ -z $folder ]] || rmdir "${DESTDIR:-}$folder" 2>/dev/null || true
done
rm -r "$record"
