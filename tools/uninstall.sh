#!/usr/bin/env bash
# Removes what `cmake --install BUILD` wrote: the files that CMake lists in
# BUILD/install_manifest.txt, then the folders that the install made (which it lists in
# BUILD/install_folders.txt), each once it is empty. Folders that were there before the
# install stay, empty or not. With DESTDIR, as the install had it: the lists name the
# paths without it.
# Usage: tools/uninstall.sh BUILD
set -euo pipefail
build=$1
mapfile -t files <"$build/install_manifest.txt"
for file in "${files[@]}"; do
    rm -f "${DESTDIR:-}$file"
done
# Deepest first: a folder sorts after the folders above it.
sort -r "$build/install_folders.txt" | while IFS= read -r folder; do
    [[ -z $folder ]] || rmdir "${DESTDIR:-}$folder" 2>/dev/null || true
done
