#!/usr/bin/env bash
# Removes what `cmake --install BUILD --prefix PREFIX` wrote: the files that CMake lists in
# BUILD/install_manifest.txt, then each folder that they leave empty, up to the folders
# that every prefix has (bin, share, share/man, share/man/man1, share/doc), which stay.
# With DESTDIR, as the install had it: the manifest names the files without it.
# Usage: tools/uninstall.sh BUILD [PREFIX]   (PREFIX: default /usr/local)
set -euo pipefail
manifest=$1/install_manifest.txt
prefix=${DESTDIR:-}${2:-/usr/local}
kept=("$prefix" "$prefix/bin" "$prefix/share" "$prefix/share/man" "$prefix/share/man/man1"
    "$prefix/share/doc")
mapfile -t files <"$manifest"
for file in "${files[@]/#/${DESTDIR:-}}"; do
    rm -f "$file"
    folder=$(dirname "$file")
    while [[ $folder == "$prefix"/* ]] && ! printf '%s\n' "${kept[@]}" | grep -qxF "$folder" &&
        rmdir "$folder" 2>/dev/null; do
        folder=$(dirname "$folder")
    done
done
