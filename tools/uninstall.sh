#!/usr/bin/env bash
# Removes what `cmake --install BUILD --prefix PREFIX` wrote, with DESTDIR as the install had
# it: the files that the build's record of that destination lists, then the folders that
# the installs made, each once it is empty. Folders that were there before the first install
# stay, empty or not. A relative PREFIX is taken from the current folder, as CMake takes it.
# Usage: tools/uninstall.sh BUILD PREFIX
set -euo pipefail
if (($# != 2)); then
    echo "usage: tools/uninstall.sh BUILD PREFIX   (as given to cmake --install BUILD --prefix PREFIX)" >&2
    exit 2
fi
build=$1
# As the install resolves it: absolute, "." and ".." taken out, symbolic links kept.
destination=$(realpath -m -s -- "${DESTDIR:-}$(realpath -m -s -- "$2")")
# The record whose first line names this destination (cmake/install.cmake writes them).
record=$(grep -lxF -- "destination $destination" "$build"/installs/* 2>/dev/null | head -1 || true)
if [[ -z $record ]]; then
    echo "tools/uninstall.sh: $build has not installed to $destination; nothing was removed" >&2
    exit 2
fi
folders=()
# A path is the rest of its line, whatever it holds.
while IFS= read -r line; do
    case $line in
        'file '*) rm -f -- "${line#file }" ;;
        'folder '*) folders+=("${line#folder }") ;;
    esac
done <"$record"
# Deepest first: a folder sorts after the folders above it.
printf '%s\n' "${folders[@]}" | sort -r | while IFS= read -r folder; do
    rmdir -- "$folder" 2>/dev/null || true
done
rm -- "$record"
