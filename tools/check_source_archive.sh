#!/usr/bin/env bash
# Makes the source archive as CPack does, checks that it holds exactly the files that git
# tracks and is small, then unpacks it into an empty folder and builds and tests it there,
# as a distribution would.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --preset release >/dev/null
cpack --config build/release/CPackSourceConfig.cmake -B "$scratch/archive" >/dev/null
mapfile -t archives < <(find "$scratch/archive" -maxdepth 1 -type f)
if [[ ${#archives[@]} -ne 1 || ${archives[0]} != *.tar.gz ]]; then
    echo "FAIL expected one .tar.gz, found: ${archives[*]}"
    exit 1
fi
archive=${archives[0]}
size=$(stat -c %s "$archive")
echo "$(basename "$archive"): $size bytes"
((size < 2 * 1024 * 1024)) || { echo "FAIL the archive is 2 MB or more"; exit 1; }

top=$(basename "$archive" .tar.gz)
if ! diff <(tar -tzf "$archive" | grep -v '/$' | sed "s:^$top/::" | sort) \
    <(git ls-files | sort); then
    echo "FAIL the archive's files (<) are not the tracked files (>)"
    exit 1
fi
echo "the archive holds exactly the tracked files"

mkdir "$scratch/unpacked"
tar -xzf "$archive" -C "$scratch/unpacked"
cd "$scratch/unpacked/$top"
cmake --workflow --preset dev
